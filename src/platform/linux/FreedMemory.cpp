/*
 * Asks glibc to give free heap memory back to the system.
 */
#include "platform/FreedMemory.h"

#include <malloc.h>

namespace kv {

void returnFreedMemory() { malloc_trim(0); }

} // namespace kv
