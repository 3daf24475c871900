#pragma once
// Office Open XML packages (.docx, .xlsx, .pptx): the main part, its styles and the
// parts it refers to.
#include "DocumentReader.h"
#include "ZipPackage.h"

namespace doc {

ReadResult ReadOoxml(const ZipPackage& zip);

} // namespace doc
