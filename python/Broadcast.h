// Two arrays broadcast together by numpy's rules (shapes aligned at their ends, a
// dimension of 1 repeated), walked in the C order of the broadcast shape without
// copying the repeated elements.
#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace quadint::python {

class Broadcast {
  public:
    using Shape = std::vector<std::size_t>;

    // The shapes of two C-contiguous arrays; std::invalid_argument when they do not
    // broadcast.
    Broadcast(const Shape& a, const Shape& b) {
        const std::size_t nd = std::max(a.size(), b.size());
        shape_.resize(nd);
        strideA_.resize(nd);
        strideB_.resize(nd);
        std::size_t elementsA = 1, elementsB = 1;
        for (std::size_t k = 0; k < nd; ++k) {  // from the last dimension
            const std::size_t d = nd - 1 - k;
            const std::size_t da = k < a.size() ? a[a.size() - 1 - k] : 1;
            const std::size_t db = k < b.size() ? b[b.size() - 1 - k] : 1;
            if (da != db && da != 1 && db != 1)
                throw std::invalid_argument("shapes " + Text(a) + " and " + Text(b) +
                                            " do not broadcast together");
            shape_[d] = da == 1 ? db : da;
            strideA_[d] = da == 1 ? 0 : elementsA;
            strideB_[d] = db == 1 ? 0 : elementsB;
            elementsA *= da;
            elementsB *= db;
        }
        size_ = 1;
        for (std::size_t n : shape_) size_ *= n;
    }

    const Shape& shape() const { return shape_; }
    std::size_t size() const { return size_; }

    // Calls visit(i, offsetA, offsetB) for the elements i = 0, 1, ... of the broadcast
    // shape, the offsets counted in elements of each array; stops when visit returns
    // false.
    template <typename Visit>
    void ForEach(Visit visit) const {
        const std::size_t nd = shape_.size();
        std::vector<std::size_t> index(nd, 0);
        std::size_t a = 0, b = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            if (!visit(i, a, b)) return;
            for (std::size_t d = nd; d-- > 0;) {
                a += strideA_[d];
                b += strideB_[d];
                if (++index[d] < shape_[d]) break;
                a -= strideA_[d] * shape_[d];
                b -= strideB_[d] * shape_[d];
                index[d] = 0;
            }
        }
    }

  private:
    static std::string Text(const Shape& s) {
        std::string t = "(";
        for (std::size_t k = 0; k < s.size(); ++k) t += (k ? ", " : "") + std::to_string(s[k]);
        return t + (s.size() == 1 ? ",)" : ")");
    }

    Shape shape_, strideA_, strideB_;
    std::size_t size_ = 0;
};

}  // namespace quadint::python
