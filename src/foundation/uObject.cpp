#include "uObject.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

QString ExceptionMessage(const std::exception& aError) {
    if (auto* q = dynamic_cast<const EQuillError*>(&aError))
        return q->Message();
    return QString::fromUtf8(aError.what());
}

QString ExceptionClassName(const std::exception& aError) {
    const char* mangled = typeid(aError).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString result = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return result;
}
