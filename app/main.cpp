/*
 * Sees to the standard descriptors before any application object is built.
 */
#include "app/Entry.h"
#include "convert/StandardDescriptors.h"

int main() {
    EnsureStandardDescriptors();
    return ApplicationEntry();
}
