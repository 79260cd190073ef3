#pragma once

#include "references/stored_names.h"

namespace vellumark::references {

// A big book's first page shows before the rest of it is written to disk. Whatever reads a stored
// file, or needs its folders, asks for it here first.
class StoredFileGate {
public:
    virtual ~StoredFileGate() = default;
    // Returns once `file`, with every stored spelling of it in another letter case, is written.
    virtual void Ensure(const RelativePath& file) = 0;
};

} // namespace vellumark::references
