#pragma once

#include "platform.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace fervandix::launcher {

// Creates the directories above unpacked files with as few file-system calls as possible: every
// directory created or found to exist is remembered, starting with the user's profile folder.
class DirectoryMaker {
  public:
    static constexpr std::size_t MAX_REMEMBERED = 1024;

    // `create` makes one directory and returns true if it was made or already exists.
    using CreateDirectory = std::function<bool(const std::u16string&)>;

    DirectoryMaker(Platform& platform, CreateDirectory create)
        : platform_(platform), create_(std::move(create)) {}

    bool make_directory(const std::u16string& path);
    // Makes sure every directory above the file `target` exists, creating missing ancestors from
    // the top down. A directory that still cannot be made shows up when the file is created.
    void ensure_parents(const std::u16string& target);

    const std::vector<std::u16string>& remembered() const { return remembered_; }

  private:
    Platform& platform_;
    CreateDirectory create_;
    std::vector<std::u16string> remembered_;
    bool home_known_ = false;
};

} // namespace fervandix::launcher
