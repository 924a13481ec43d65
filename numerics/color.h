// ColorRecord: the element type of CSVector and of every colour in the system.
#pragma once

namespace numerics {

struct ColorRecord {
    double red = 0;    // 0 to 1
    double green = 0;  // 0 to 1
    double blue = 0;   // 0 to 1
    double alpha = 0;  // 0 to 1
};

}  // namespace numerics
