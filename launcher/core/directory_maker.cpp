/*
 * Makes the directories above a target path. ensure_parents tries the nearest parent first and
 * climbs only when that fails, while make_directory answers from the shared remembered_ list
 * before it calls create_.
 */
#include "directory_maker.h"

#include "dir_spec.h"

#include <algorithm>

namespace fervandix::launcher {

bool DirectoryMaker::make_directory(const std::u16string& path) {
    if (!home_known_) {
        auto home = expand_spec(platform_, HOME_SPEC);
        if (!home) {
            platform_.fail_expansion(HOME_SPEC);
        }
        remembered_.push_back(std::move(*home));
        home_known_ = true;
    }
    if (std::find(remembered_.begin(), remembered_.end(), path) != remembered_.end()) {
        return true;
    }
    // A bare drive ("C:") exists whenever anything below it can.
    if (path.size() == 2 && path[1] == u':') {
        return true;
    }
    if (!create_(path)) {
        return false;
    }
    // A full list only costs repeated create_ calls; the answers stay the same.
    if (remembered_.size() < MAX_REMEMBERED) {
        remembered_.push_back(path);
    }
    return true;
}

void DirectoryMaker::ensure_parents(const std::u16string& target) {
    if (target.size() >= PATH_CAPACITY) {
        platform_.abort_process();
    }
    if (target.empty()) {
        return;
    }
    const std::size_t cut = target.find_last_of(u'\\');
    if (cut == std::u16string::npos || cut == 0) {
        return;
    }
    const std::u16string parent = target.substr(0, cut);
    if (!make_directory(parent)) {
        ensure_parents(parent);
        make_directory(parent);
    }
}

} // namespace fervandix::launcher
