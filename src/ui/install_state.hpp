#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The state of adding one built Shortcut to this computer's Shortcuts app.
struct MacAddState {
    enum class Kind {
        renamed,       // the library holds a copy under a changed name (`copy`) of a Shortcut opened here or in use
        needsFile,     // no built file, not in use
        needsSigning,  // a file exists but is not signed
        nameTaken,     // another Shortcut of the library has the name
        ready,         // a signed file can be added
        added,         // on this computer or in use
    };

    Kind kind = Kind::needsFile;
    std::string copy;  // the renamed copy's name; empty for every other kind

    bool operator==(const MacAddState&) const = default;
};

namespace InstallState {

// `opened`: this app opened the file in the Shortcuts app; `onDevice`: the token was used or is
// active; `library`: the names in the user's library, none when no listing is available.
MacAddState macAdd(std::string_view name, bool hasFile, bool signedFile, bool opened, bool onDevice,
                   const std::optional<std::vector<std::string>>& library);

} // namespace InstallState

} // namespace velmora
