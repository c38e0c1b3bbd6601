#include <langinfo.h>

#include "platform/Conversions.h"
#include "platform/LocaleObject.h"

namespace platform {

char LocaleDecimalSeparator() {
    // A locale object of its own leaves the process locale as it is.
    const LocaleObject numeric(LC_NUMERIC_MASK, "");
    if (!numeric) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, numeric.Get());
    if (radix == nullptr || radix[0] == '\0' || radix[1] != '\0') return '.';
    return radix[0];
}

}  // namespace platform
