/*
 * Marks a folder by extended attribute, or by a tag file when attributes are unsupported, and
 * trusts a mark only after reading it back.
 */
#include "gateway/backup_exclusion.hpp"

#include <cerrno>
#include <string>

#include <sys/xattr.h>

#include "core/store/file_util.hpp"

namespace velmora::BackupExclusion {

namespace fs = std::filesystem;

namespace {

bool tagged(const fs::path& file)
{
    try {
        const auto bytes = FileUtil::readIfExists(file);
        return bytes && std::string_view(*bytes).starts_with(tagSignature);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool tag(const fs::path& dir)
{
    const fs::path file = dir / tagName;
    if (tagged(file))
        return true;
    std::string text(tagSignature);
    text += "\n# This file is a cache directory tag created by Velmora.\n"
            "# For information about cache directory tags, see:\n"
            "#\thttps://bford.info/cachedir/\n";
    try {
        FileUtil::writePrivateFile(file, text);
    } catch (const std::exception&) {
        return false;
    }
    return tagged(file);
}

bool exclude(const fs::path& dir)
{
    // Flags of 0 create the attribute or replace its value, so calling again on a marked folder
    // works. Errors other than ENOTSUP return false without trying the tag.
    if (::setxattr(dir.c_str(), attribute, attributeValue.data(), attributeValue.size(), 0) != 0) {
        if (errno == ENOTSUP)
            return tag(dir);
        return false;
    }
    // Only what the file system kept counts.
    char value[16];
    // The value comes without a terminating zero, so n gives its length, 5 for "false". A stored
    // value over 16 bytes makes the call fail, which also returns false.
    const ssize_t n = ::getxattr(dir.c_str(), attribute, value, sizeof value);
    return n >= 0 && std::string_view(value, static_cast<std::size_t>(n)) == attributeValue;
}

} // namespace velmora::BackupExclusion
