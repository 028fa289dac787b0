#include "input/KeyAccessTable.h"

namespace mvr {

KeyAccessRequestRecord KeyAccessRequest;

}  // namespace mvr
