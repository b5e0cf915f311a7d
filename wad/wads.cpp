/* Placeholder: the WAD module is being written. */
#include "zal.h"
WadFile *WadFileList = nullptr;
MasterEntry *MasterDir = nullptr;
void CloseWadFiles(void) {}
MasterEntry *FindMasterDir(MasterEntry *, const char *) { return nullptr; }
void BasicWadRead(WadFile *, void *, int32_t) {}
void BasicWadSeek(WadFile *, int32_t) {}
