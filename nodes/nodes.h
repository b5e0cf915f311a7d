/*
 * nodes.h -- the BSP node builder: Segs, SSectors and Nodes from the
 * level's LineDefs.
 */
#ifndef ZAL_NODES_NODES_H
#define ZAL_NODES_NODES_H

#include "zal.h"

/*
 * Builds the subtree for a Seg list, appending finished Segs to Segs and
 * leaves to SSectors, adding a Vertex for each split; returns its Node.
 */
Node *CreateNodes(Seg *seglist);
/* Redraws the builder's counter box of a kind, or a warning (-1). */
void ShowProgress(int16_t what);

#endif /* ZAL_NODES_NODES_H */
