// "appserver import --store FILE SOURCE...": stores the draws of files (or of standard
// input, "-") and exits, one line of counts per source.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace veltra {

class ImportCommand {
  public:
    // args: the words after "import". Prints "SOURCE: N new, M already stored, K
    // refused" on out once the source's draws are committed (one transaction per
    // source), and each refused row on err with its line or record number and the
    // reason. Result: 0 when nothing was refused, 1 when a row or a whole source was,
    // 2 for a usage error or a store that cannot be opened.
    static int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, Clock& clock);

    static std::string Help();
};

}  // namespace veltra
