#include "app/desktop/LeakReportPins.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace th {

void PinGraphicsDriverForLeakReports() {
#if defined(__SANITIZE_ADDRESS__)
  // Mesa loads its drivers from a "dri" folder ("swrast_dri.so" and the like).
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
#endif
}

}  // namespace th
