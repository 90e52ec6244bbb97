/*
 * Maps a system error number to the Chinese text shown to the operator, giving errno values that
 * mean the same thing to the operator one shared message, and any unlisted number a general
 * message that carries the number itself.
 */
#include "platform/system_error_text.h"

#include <cerrno>
#include <string>

namespace wedm {

std::u16string SystemErrorText(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return u"磁盘空间不足。";
        case EACCES:
        case EPERM:
            return u"拒绝访问。";
        case ENOENT:
            return u"系统找不到指定的文件或路径。";
        case ENOTDIR:
            return u"路径中的一项不是文件夹。";
        case EEXIST:
            return u"文件已存在。";
        case EMFILE:
        case ENFILE:
            return u"打开的文件太多。";
        case ENOMEM:
            return u"内存不足，无法完成此操作。";
        case EROFS:
            return u"文件系统只读，无法写入。";
        case ENAMETOOLONG:
            return u"文件名太长。";
        case EFBIG:
            return u"文件太大。";
        case EIO:
            return u"设备输入输出错误。";
        case EBUSY:
        // SharedMemory::WriteWhole fails with EWOULDBLOCK when its write lock was not had, so that
        // failure reads as a resource in use.
        case EWOULDBLOCK:
            return u"所需的资源正在使用中。";
        case EINVAL:
            return u"参数错误。";
        // A stick pulled out (exFAT tells ECONNABORTED), or a drive whose program ended.
        case ECONNABORTED:
        case ENOTCONN:
        case ENODEV:
        case ENXIO:
            return u"设备已断开连接。";
        case ELOOP:
            return u"符号链接的层数太多。";
        default: {
            const std::string number = std::to_string(error);
            // Digits and a minus sign are ASCII, so widening each char to char16_t keeps the text
            // exact: error -5 shows as "-5".
            return u"系统错误（错误号 " + std::u16string(number.begin(), number.end()) + u"）。";
        }
    }
}

}  // namespace wedm
