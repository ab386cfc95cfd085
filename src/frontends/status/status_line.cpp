#include "frontends/status/status_line.h"

namespace status {

const std::string& StatusLine::shown() const {
    for (size_t k = texts_.size(); k-- > 0;)
        if (!texts_[k].empty()) return texts_[k];
    return texts_[0];
}

}  // namespace status
