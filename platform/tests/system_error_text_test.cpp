#include "platform/system_error_text.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/text_codec.h"

namespace wedm {
namespace {

// A stick pulled out is told as such on every file system: FAT's driver says ENOTCONN or
// ENODEV, exFAT's ECONNABORTED.
TEST(SystemErrorText, TellsEachErrorInChinese) {
    const struct {
        int error;
        const char16_t* text;
    } cases[] = {
        {ENOTCONN, u"设备已断开连接。"},
        {ENODEV, u"设备已断开连接。"},
        {ENXIO, u"设备已断开连接。"},
        {ECONNABORTED, u"设备已断开连接。"},
        {ENOSPC, u"磁盘空间不足。"},
        {EDQUOT, u"磁盘空间不足。"},
        {EACCES, u"拒绝访问。"},
        {EIO, u"设备输入输出错误。"},
        {ECONNRESET, u"系统错误（错误号 104）。"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SystemErrorText(c.error), c.text) << c.error;
    }
}

}  // namespace
}  // namespace wedm
