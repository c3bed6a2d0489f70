#pragma once

#include <string>

namespace corvane {

// The narrow 8-bit string in which widgets keep their titles, value texts and number formats.
// Property scripts write into it through PropertySet::bindText.
using WidgetText = std::string;

}  // namespace corvane
