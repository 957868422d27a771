#include <pidstorage/parameter_files.h>

namespace pidstorage {

void LoadParameterFiles(TMemoText&, TMemoText&, TMemoText&) {}
void SaveParameterFiles(const TMemoText&, const TMemoText&, const TMemoText&) {}

}  // namespace pidstorage
