#pragma once
// DataError: the one error of authored data (scene files, templates, assets).
//
// Its message names where the fault is and what it is, in this shape:
//
//     assets/scenes/Game.scene.json: Bank/Door: DoorOpener.leftLeaf: reference points nowhere:
//     "Bank/Dor"
//
// file, then the object path, then component.field, then what is wrong. Parts that are not known
// are left out. A JSON syntax error carries the line and column after the file name instead.

#include <stdexcept>
#include <string>

namespace teller {

struct DataLocation {
    std::string file;    // as shown to the reader, such as "assets/scenes/Game.scene.json"
    std::string object;  // slash-separated object path
    std::string field;   // "Component.field", with [index] and .member for nested values
};

class DataError : public std::runtime_error {
public:
    DataError(DataLocation where, std::string what);
    const DataLocation& where() const { return where_; }
    const std::string& what_only() const { return what_; }

private:
    DataLocation where_;
    std::string what_;
};

std::string FormatDataMessage(const DataLocation& where, const std::string& what);

}  // namespace teller
