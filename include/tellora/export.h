/* What libtellora exports. Everything else in the library is hidden. */
#ifndef TELLORA_EXPORT_H
#define TELLORA_EXPORT_H

#define TELLORA_API __attribute__((visibility("default")))

#endif
