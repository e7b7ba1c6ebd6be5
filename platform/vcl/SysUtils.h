#pragma once

#include <QString>
#include <stdexcept>

// The run-time library's conversion error.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message);
};

// StrToFloat: a number in the user's locale notation; anything else raises
// EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const QString& text);
// StrToIntDef: decimal with an optional sign, or hexadecimal after "$" or
// "0x" (any case); leading blanks allowed; anything else (also overflow of
// 32 bits) gives def.
int StrToIntDef(const QString& text, int def);
