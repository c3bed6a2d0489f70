#pragma once
// How every widget reads its property script: its properties (a struct whose
// bindTo(PropertySet&) binds each name to a member) bound, then the script parsed straight into
// them. What the script leaves out keeps its value.

#include "script/property_set.h"

namespace corvane {

// Binds the properties and reads the script (null: an empty one). Its success and its log
// are not looked at by the widgets: a faulty script leaves what follows the error at its
// value. Answers whether the whole script was read.
template <class Properties>
bool readScript(Properties& properties, const char* script) {
    PropertySet set;
    properties.bindTo(set);
    return set.parse(script ? script : "");
}

}  // namespace corvane
