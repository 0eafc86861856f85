#pragma once
// StoreError: a problem with the save data (its folder, the database file or a table in it).
// The message names the path and says what is wrong, so that it can be shown to the player as is.

#include <stdexcept>

namespace teller {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace teller
