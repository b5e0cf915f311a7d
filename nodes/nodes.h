/*
 * nodes.h -- the BSP node builder: Segs, SSectors and Nodes from the
 * level's LineDefs.
 */
#ifndef ZAL_NODES_NODES_H
#define ZAL_NODES_NODES_H

#include "zal.h"

/*
 * Called by the level saver: the first Seg list, one Seg per LineDef side
 * (first side, then second) in LineDef order.  NULL when there is none to
 * build from or memory ran out; NodesFailure then says why.
 */
Seg *CreateFirstSegList(void);
/*
 * Builds the tree for the first Seg list, which it takes over: fills the
 * Segs and SSectors chains and appends the split Vertices to the level.
 * Each box of a Node holds every Vertex of every Seg on that side below it.
 * Returns the root Node; NULL with NodesFailure.reason empty when the
 * whole list is one convex SSector, which needs no Node.  NULL with a
 * reason when the build is refused (a level 32768
 * units or more across, more than 32767 Vertices, Segs, SSectors or Nodes,
 * a tree more than 4000 Nodes deep, a LineDef naming a missing Vertex) or
 * fails (a list that cannot be split, no memory): then NodesFailure says
 * why and names the LineDef when there is one, everything built is freed,
 * the chains are empty and the level is as before.  The caller has called ShowProgress with KIND_VERTEX and
 * KIND_SIDEDEF and emptied errld, which gets the suspicious LineDefs.
 */
Node *CreateNodes(Seg *list);
/* Free a Seg chain, an SSector chain, and a Node tree with every Node
   below it (leaves have no child Node); NULL is ignored. */
void FreeSegList(Seg *list);
void FreeSSectorList(SSector *list);
void FreeNodeTree(Node *node);
/*
 * The pieces of one build, usable on their own on the level as it is.
 * FindNodeLine: the cheapest partition Seg of the list, or NULL when no
 * Seg has others on both sides of its line.
 */
Seg *FindNodeLine(Seg *list);
/* The crossing point of s with n's line: 1 when usable, 0 when the lines
   are parallel (x, y untouched) or it lies within 7 units of an end. */
int ComputeIntersection(int16_t *x, int16_t *y, const Seg *n, const Seg *s);
/* Appends seg to the list (side 1 right, 2 left), widening that side's box
   of the Node by its ends when boxflag is set. */
void StoreInSegList(Seg *seg, Seg **head, Seg **tail, Node *node, int side,
                    int boxflag);
/* 1 when the list must be partitioned further: Segs of more than one
   Sector, or a left turn or reversal between joined Segs; else 0. */
int NeedFurtherDivision(Seg *list);
/* Makes the list a leaf at the end of the Segs chain; its number. */
int16_t CreateSSector(Seg *list);
/* Redraws one counter box of the build: KIND_VERTEX, KIND_SIDEDEF (which
   also starts the counts), KIND_SSECTOR (with the meter), -1 a warning. */
void ShowProgress(int16_t what);

#endif /* ZAL_NODES_NODES_H */
