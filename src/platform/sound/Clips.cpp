/*
 * Finds the spoken clips built into the program by scanning their table: the first entry with the
 * number wins, and the span returned points into the table's own bytes.
 */
#include "platform/sound/Clips.h"

#include <algorithm>

#include "platform/sound/EmbeddedClipTable.h"

namespace velkaro::sound {

std::span<const std::uint8_t> embeddedClip(int id) {
    for (const EmbeddedClip& clip : embeddedClipTable()) {
        if (clip.id == id) {
            return {clip.data, clip.size};
        }
    }
    return {};
}

std::vector<int> embeddedClipIds() {
    std::vector<int> ids;
    for (const EmbeddedClip& clip : embeddedClipTable()) {
        ids.push_back(clip.id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace velkaro::sound
