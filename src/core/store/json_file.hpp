#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/store/file_util.hpp"

namespace velmora {

// A store's decoded JSON file with the fingerprint it was read or written at. The stores
// (configuration, state, tokens) keep one each and add their own rules on top.
template <class T>
class JsonFile {
public:
    explicit JsonFile(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& file() const { return file_; }
    const T& data() const { return data_; }
    T& data() { return data_; }
    const std::string& fingerprint() const { return fingerprint_; }

    // Fingerprint first, then the content (missing file: T()); a replacement racing the read
    // shows up as a change at the next refresh. On an error content and fingerprint stay.
    void load()
    {
        std::string print = FileUtil::fingerprint(file_);
        data_ = FileUtil::readJSON<T>(file_).value_or(T());
        fingerprint_ = std::move(print);
    }

    // Reloads only when the file changed since the last read or write; true when it reloaded.
    bool refresh()
    {
        if (FileUtil::fingerprint(file_) == fingerprint_)
            return false;
        load();
        return true;
    }

    // Writes the whole content. A failed write forgets the fingerprint, so the next refresh
    // reads the file again rather than leaving memory and disk apart.
    void save()
    {
        try {
            FileUtil::writeJSON(file_, data_);
        } catch (...) {
            fingerprint_.clear();
            throw;
        }
        fingerprint_ = FileUtil::fingerprint(file_);
    }

private:
    std::filesystem::path file_;
    T data_{};
    std::string fingerprint_;
};

} // namespace velmora
