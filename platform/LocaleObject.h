// Owns a POSIX locale object. The conversions read the C locale or the user's locale
// through such objects so that they never depend on, or change, the process-wide one.
#pragma once

#include <locale.h>

#include <new>

namespace platform {

class LocaleObject {
  public:
    // A null object when the locale cannot be made (unknown name, no memory).
    LocaleObject(int categoryMask, const char* name)
        : handle_(newlocale(categoryMask, name, locale_t{})) {}
    ~LocaleObject() {
        if (handle_ != locale_t{}) freelocale(handle_);
    }
    LocaleObject(const LocaleObject&) = delete;
    LocaleObject& operator=(const LocaleObject&) = delete;

    explicit operator bool() const { return handle_ != locale_t{}; }
    locale_t Get() const { return handle_; }

  private:
    locale_t handle_;
};

// The "C" locale, made on first use and kept: "." is its decimal point whatever the
// process locale says. Raises std::bad_alloc when it cannot be made.
inline locale_t CLocale() {
    static const LocaleObject c(LC_ALL_MASK, "C");
    if (!c) throw std::bad_alloc();
    return c.Get();
}

}  // namespace platform
