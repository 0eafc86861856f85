#pragma once
// StoreError: a problem with the save data (its folder, the database file or a table in it).
// The message names the path and says what is wrong, so that it can be shown to the player as is.

#include <stdexcept>

namespace teller {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The save file's path no longer names the file that was opened (moved, deleted or replaced by
// another program while the game ran). Nothing more is written until it does again.
class SaveFileChangedError : public StoreError {
public:
    using StoreError::StoreError;
};

}  // namespace teller
