/*
 * Decides the state by testing conditions in order of precedence, the first match winning.
 */
#include "ui/install_state.hpp"

#include "core/shortcut/shortcuts_library.hpp"

namespace velmora::InstallState {

MacAddState macAdd(std::string_view name, bool hasFile, bool signedFile, bool opened, bool onDevice,
                   const std::optional<std::vector<std::string>>& library)
{
    using Kind = MacAddState::Kind;
    const bool ours = opened || onDevice;
    if (library) {
        const auto copies = ShortcutsLibrary::renamedCopies(*library, name);
        // A renamed copy wins even when the plain name is in the library too.
        if (!copies.empty() && ours)
            return {Kind::renamed, copies.front()};
        if (ShortcutsLibrary::has(*library, name))
            return {ours ? Kind::added : Kind::nameTaken, {}};
    } else if (onDevice) {
        return {Kind::added, {}};
    }
    // Also reached when a listing lacks the name: a used Shortcut with a signed file is then
    // ready, not added.
    if (hasFile)
        return {signedFile ? Kind::ready : Kind::needsSigning, {}};
    return {onDevice ? Kind::added : Kind::needsFile, {}};
}

} // namespace velmora::InstallState
