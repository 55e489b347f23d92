// jemalloc reads its settings from this symbol as it starts. Huge pages for
// its memory: opening or importing a large board fills hundreds of megabytes
// at once, and taking them 4 KiB at a time costs more than the work that
// fills them (a fifth to a third of a large Gerber import). Where the kernel
// gives no huge pages, asking changes nothing; MALLOC_CONF still overrides.
#include <jemalloc/jemalloc.h>

extern "C" {
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): jemalloc's own declaration
const char* malloc_conf = "thp:always,metadata_thp:always";
}
