/*
 * nodes.h -- the BSP node builder: Segs, SSectors and Nodes from the
 * level's LineDefs.
 */
#ifndef ZAL_NODES_NODES_H
#define ZAL_NODES_NODES_H

#include "zal.h"

/*
 * One build of the nodes, with all its state: builds on different threads
 * share nothing.  Set the input and the flags in a zeroed record; the
 * builder fills the rest.  ForgetNodeBuild frees what it holds.
 */
struct ForkedSide;

struct NodeBuild {
    /* Input, read only: the level's LineDefs, SideDefs and Vertices. */
    const LineDef *linedefs;
    const SideDef *sidedefs;
    const Vertex  *vertexes;
    int16_t  numlinedefs, numsidedefs, numvertexes;
    int      level;             /* the input is the editor's level, swappable */
    int      show;              /* the counters and meter are drawn */
    int     *spare;             /* threads the build may take (atomic), or
                                   NULL: one thread */
    /* Output. */
    Seg     *segs, *lastseg;    /* the Segs chain, leaf by leaf */
    int16_t  nsegs;
    SSector *ssectors, *lastssector;
    int16_t  nssectors;
    Node    *root;              /* the tree, or NULL */
    Vertex  *verts;             /* the level's Vertices, then the split ones */
    int32_t  numverts;
    SelectionList suspects;     /* LineDefs no partition line was found for */
    SelectionList skipped;      /* LineDefs without length: no Seg */
    int32_t  numskipped;
    NodeBuildFailure failure;   /* why the build stopped; empty otherwise */
    /* The builder's own. */
    int      active;
    int      forked;            /* some side was built on another thread */
    ForkedSide *offers[8];      /* sides offered to threads to spare and
                                   waiting for one, oldest first */
    int32_t  noffers;
    int      shared_sides;      /* sidesector belongs to another record */
    int32_t  capverts, levelverts;
    int16_t *sidesector;        /* 2 per LineDef: the Sector of each side */
    uint8_t *suspect;           /* 1 per LineDef: in suspects */
    int32_t  numsegs;           /* Segs made so far */
    int32_t  capsegs;           /* room in the scratch arrays */
    int32_t  numnodes;          /* Nodes made so far */
    int      bothsides;         /* the last search met a candidate with Segs
                                   on both sides, or did not look at all */
    Seg    **seg;               /* scratch: the list's Segs */
    int32_t *sx, *sy, *ex, *ey; /* scratch: their ends */
    int32_t *dir;               /* scratch: signs of their extents */
    int32_t *first, *next;      /* scratch: candidates grouped by line */
    int32_t *cost;              /* scratch: each candidate's cost */
    int32_t *ka, *kb;           /* scratch: each line's direction, */
    int64_t *kc;                /* and its place */
    int32_t *slot;              /* scratch: hash table of the lines */
    int32_t *lid;               /* scratch: each Seg's line number */
    uint64_t *linemark;         /* per line number: the search that last met
                                   it, and its first candidate there */
    int32_t  linecap;           /* line numbers linemark has room for */
    uint32_t linesearch;        /* searches made, for linemark */
    int32_t *lines;             /* line numbers given (atomic), shared with
                                   the forks of the build */
    int32_t  ownlines;          /* the count lines points at, when not shared */
    int32_t *lox, *hix, *loy, *hiy; /* scratch: sorted extents */
    int64_t *order;             /* scratch: lines by their bound */
    int32_t *crossing;          /* scratch: the Segs crossing a line */
    int32_t *tsx, *tsy, *tex, *tey, *tdir, *tseg; /* scratch: the Segs in
                                   the order of the tree's leaves */
    int32_t *tlox, *thix, *tloy, *thiy, *tcount; /* scratch: the tree's
                                   boxes and their Seg counts */
    int32_t  tleaves;           /* first leaf of the tree; 0: no tree */
};

/*
 * The first Seg list of the build's input: one Seg per LineDef side
 * (first side, then second) in LineDef order; a LineDef without length
 * gets none and goes to b->skipped.  NULL when there is none to build
 * from or memory ran out; b->failure then says why.
 */
Seg *CreateFirstSegListOf(NodeBuild *b);
/*
 * Builds the tree for the first Seg list, which it takes over, into the
 * record: root, the chains, the Vertices with the split ones appended,
 * suspects.  NULL as CreateNodes refuses or fails, with b->failure saying
 * why and the chains empty.  Safe on any thread for an input that is not
 * the editor's level.
 */
Node *CreateNodesOf(NodeBuild *b, Seg *list);
/* Frees everything the record holds; it may be used again once zeroed. */
void ForgetNodeBuild(NodeBuild *b);

/*
 * Called by the level saver: the first Seg list, one Seg per LineDef side
 * (first side, then second) in LineDef order, of the editor's level; a
 * LineDef without length gets none and joins errld (logged).  NULL when
 * there is none to build from or memory ran out; NodesFailure then says
 * why.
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
