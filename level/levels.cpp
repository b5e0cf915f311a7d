/* Placeholder: the level module is being written. */
#include "zal.h"
MasterEntry *Level = nullptr;
Thing *Things = nullptr;
LineDef *LineDefs = nullptr;
SideDef *SideDefs = nullptr;
Vertex *Vertexes = nullptr;
Sector *Sectors = nullptr;
int16_t NumThings = 0, NumLineDefs = 0, NumSideDefs = 0, NumVertexes = 0, NumSectors = 0;
int16_t MapMinX = 32767, MapMinY = 32767, MapMaxX = -32768, MapMaxY = -32768;
int16_t MadeChanges = 0, MadeMapChanges = 0;
char **WTexture = nullptr;
int16_t NumWTexture = 0;
char **FTexture = nullptr;
int16_t NumFTexture = 0;
void ForgetLevelData(void) {}
void ForgetWTextureNames(void) {}
void ForgetFTextureNames(void) {}
