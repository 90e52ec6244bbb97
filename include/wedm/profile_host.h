#pragma once
// The main program's settings profile as the libraries see it: the curve generators,
// CopyCurveResult and the file dialog read and write their settings through it.

#include <cstdint>

class CProfileHost {
public:
    virtual ~CProfileHost() = default;

    // The stored value, or def when there is none.
    virtual int32_t GetProfileInt(const char16_t* section, const char16_t* entry, int32_t def) = 0;
    // Nonzero on success.
    virtual int32_t WriteProfileInt(const char16_t* section, const char16_t* entry,
                                    int32_t value) = 0;
    // Hands back a copy of the stored bytes allocated with new[], which the caller frees
    // with delete[]; when nothing is stored, *data is null and *size 0. Nonzero on success.
    virtual int32_t GetProfileBinary(const char16_t* section, const char16_t* entry,
                                     uint8_t** data, uint32_t* size) = 0;
    virtual int32_t WriteProfileBinary(const char16_t* section, const char16_t* entry,
                                       const uint8_t* data, uint32_t size) = 0;
    // The stored text copied into out (at most capacity units, always terminated), or def.
    // Returns the length written.
    virtual int32_t GetProfileString(const char16_t* section, const char16_t* entry,
                                     const char16_t* def, char16_t* out, uint32_t capacity) = 0;
    virtual int32_t WriteProfileString(const char16_t* section, const char16_t* entry,
                                       const char16_t* value) = 0;
};
