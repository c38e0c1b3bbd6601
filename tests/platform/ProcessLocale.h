// Test helpers that change process-wide state for one scope and put it back: the C
// locale (as the GUI toolkit sets it) and an environment variable.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

// The comma-separator locale that scripts/setup.sh generates.
inline constexpr const char* kCommaLocale = "pl_PL.UTF-8";

class ScopedProcessLocale {
  public:
    explicit ScopedProcessLocale(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
        applied_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedProcessLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    ScopedProcessLocale(const ScopedProcessLocale&) = delete;
    ScopedProcessLocale& operator=(const ScopedProcessLocale&) = delete;

    bool Applied() const { return applied_; }

  private:
    std::string saved_;
    bool applied_ = false;
};

class ScopedEnvironmentVariable {
  public:
    // A null value unsets the variable.
    ScopedEnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironmentVariable() {
        if (saved_) {
            setenv(name_.c_str(), saved_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Runs every conversion test under the plain C locale and under a process locale
// whose decimal separator is a comma; both must give the same answers.
class UnderProcessLocale : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(locale_.Applied()) << GetParam() << " is not installed; run scripts/setup.sh";
    }

  private:
    ScopedProcessLocale locale_{GetParam()};
};

inline std::string LocaleTestName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// Writes a text given with "." as separator for the "," separator, and back.
inline std::string SwapSeparators(std::string text) {
    for (char& c : text) {
        if (c == '.') {
            c = ',';
        } else if (c == ',') {
            c = '.';
        }
    }
    return text;
}

}  // namespace testing_support

#define INSTANTIATE_UNDER_PROCESS_LOCALES(Suite)                                      \
    INSTANTIATE_TEST_SUITE_P(Locales, Suite,                                          \
                             ::testing::Values("C", ::testing_support::kCommaLocale), \
                             ::testing_support::LocaleTestName)
