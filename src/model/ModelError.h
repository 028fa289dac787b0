#pragma once
// The failure that ends an edit of the channel table or a dispatcher message.
// Model operations and message handlers have no error handling of their own: a
// failure ends the operation where it happens, the steps already taken stay, and
// the sender gets this exception carrying what went wrong.

#include <stdexcept>
#include <string>

namespace mvr {

enum class FailureKind {
    Conversion,       // an argument missing, not of a convertible kind, or outside the target's range
    IndexOutOfRange,  // an output, slot, mark, curve, patch slot or patch index outside its table
    NoChannel,        // an ID that names no channel in use where the slot is needed
    Overflow,         // a numeric overflow
    UndoNotRecorded,  // the edit's undo step could not be recorded, so the edit was refused
};

class ModelError : public std::runtime_error {
public:
    ModelError(FailureKind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    FailureKind Kind() const { return kind_; }

private:
    FailureKind kind_;
};

}  // namespace mvr
