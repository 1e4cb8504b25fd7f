#pragma once
// Memory the process has freed goes back to the system. The allocator keeps freed blocks for reuse,
// and a large structure freed in many pieces (a window's list of a whole history, say) would
// otherwise stay in the process's resident size after nothing uses it.

namespace kv {

void returnFreedMemory();

} // namespace kv
