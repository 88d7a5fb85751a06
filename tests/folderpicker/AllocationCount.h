#pragma once

// Counts the blocks of this test program's operator new that are not yet
// deleted, the libraries' included.
namespace allocation_count {
long live();
}
