# The release's version and names, written once here and in project(... VERSION X.Y.Z).
# configure_file turns them into ${CORVANE_VERSION_HEADER} (<build>/generated/corvane_version.h);
# code and resource scripts include "corvane_version.h" through the INTERFACE library
# corvane_version. Packaging reads PROJECT_VERSION and these variables directly.
include_guard(GLOBAL)

set(CORVANE_PRODUCT_NAME "Corvane Headphones")
set(CORVANE_PUBLISHER "The Corvane Headphones developers")
set(CORVANE_COPYRIGHT "Copyright (C) 2027 ${CORVANE_PUBLISHER}")
# LV2 has no major version; its minor version must be at least 1 (0 marks a plug-in as
# unstable to hosts). 100 * major + minor keeps every release above the one before.
math(EXPR CORVANE_LV2_MINOR_VERSION "100 * ${PROJECT_VERSION_MAJOR} + ${PROJECT_VERSION_MINOR}")
set(CORVANE_LV2_MICRO_VERSION ${PROJECT_VERSION_PATCH})

set(CORVANE_VERSION_HEADER ${PROJECT_BINARY_DIR}/generated/corvane_version.h)
configure_file(${CMAKE_CURRENT_LIST_DIR}/corvane_version.h.in ${CORVANE_VERSION_HEADER} @ONLY)
add_library(corvane_version INTERFACE)
target_include_directories(corvane_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
