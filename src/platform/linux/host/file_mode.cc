/*
 * umask 077 means files and folders created later get no group or other permissions.
 */
#include <sys/stat.h>

#include "platform/platform.hh"

namespace dafrel::platform {

void keep_new_files_private() { umask(077); }

}  // namespace dafrel::platform
