/*
 * vocabulary_test.cpp -- the Thing catalogue and the type and flag names,
 * checked against the catalogue as printed for users (parsed from the
 * pipe tables below) and over every 16-bit value for the unknowns.
 */
#include "zal.h"
#include "vocabulary/vocabulary.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* Type | name | class | place | normal colour | alternate colour | radius */
const char ThingRows[] = R"TABLE(
| 1 | "Player 1 Start" | Player | 1 | 2 GREEN | 2 GREEN | 16 |
| 2 | "Player 2 Start" | Player | 2 | 2 GREEN | 2 GREEN | 16 |
| 3 | "Player 3 Start" | Player | 3 | 2 GREEN | 2 GREEN | 16 |
| 4 | "Player 4 Start" | Player | 4 | 2 GREEN | 2 GREEN | 16 |
| 5 | "Blue KeyCard" | Bonus | 3 | 10 LIGHTGREEN | 5 MAGENTA | 20 |
| 6 | "Yellow KeyCard" | Bonus | 2 | 10 LIGHTGREEN | 5 MAGENTA | 20 |
| 7 | "Spider Boss" | Enemy | 10 | 12 LIGHTRED | 12 LIGHTRED | 128 |
| 8 | "Backpack" | Weapon | 15 | 6 BROWN | 13 LIGHTMAGENTA | 20 |
| 9 | "Sargeant" | Enemy | 2 | 12 LIGHTRED | 4 RED | 20 |
| 10 | "Guts and Bones" | Decoration (dead bodies) | 7 | 15 WHITE | 6 BROWN | 16 |
| 11 | "DEATHMATCH Start" | Player | 5 | 2 GREEN | 10 LIGHTGREEN | 16 |
| 12 | "Guts and Bones 2" | Decoration (dead bodies) | 8 | 15 WHITE | 6 BROWN | 16 |
| 13 | "Red KeyCard" | Bonus | 1 | 10 LIGHTGREEN | 5 MAGENTA | 20 |
| 14 | "Teleport exit" | Teleport landing | 1 | 15 WHITE | 14 YELLOW | 16 |
| 15 | "Dead Player (Green)" | Decoration (dead bodies) | 1 | 15 WHITE | 6 BROWN | 16 |
| 16 | "Cyber Demon" | Enemy | 9 | 12 LIGHTRED | 12 LIGHTRED | 40 |
| 17 | "Energy Pack" | Weapon | 14 | 6 BROWN | 11 LIGHTCYAN | 20 |
| 18 | "Dead Trooper" | Decoration (dead bodies) | 2 | 15 WHITE | 6 BROWN | 16 |
| 19 | "Dead Sargeant" | Decoration (dead bodies) | 3 | 15 WHITE | 6 BROWN | 16 |
| 20 | "Dead Imp" | Decoration (dead bodies) | 4 | 15 WHITE | 6 BROWN | 16 |
| 21 | "Dead Demon" | Decoration (dead bodies) | 5 | 15 WHITE | 6 BROWN | 16 |
| 22 | "Dead CacoDemon" | Decoration (dead bodies) | 6 | 15 WHITE | 6 BROWN | 16 |
| 23 | "Dead Lost Soul" | none | - | 15 WHITE | 6 BROWN | 16 |
| 24 | "Pool of Blood" | Decoration (dead bodies) | 9 | 15 WHITE | 6 BROWN | 16 |
| 25 | "Impaled body" | Decoration (dead bodies) | 13 | 15 WHITE | 6 BROWN | 16 |
| 26 | "Twitching Impaled Body" | Decoration (dead bodies) | 14 | 15 WHITE | 6 BROWN | 16 |
| 27 | "Pole with Skull" | Decoration (dead bodies) | 10 | 15 WHITE | 6 BROWN | 16 |
| 28 | "Skewer with Heads" | Decoration (dead bodies) | 11 | 15 WHITE | 6 BROWN | 16 |
| 29 | "Pile of Skulls" | Decoration (dead bodies) | 12 | 15 WHITE | 6 BROWN | 16 |
| 30 | "Tall Green Pillar" | Decoration | 3 | 15 WHITE | 6 BROWN | 16 |
| 31 | "Short Green Pillar" | Decoration | 5 | 15 WHITE | 6 BROWN | 16 |
| 32 | "Tall Red Pillar" | Decoration | 4 | 15 WHITE | 6 BROWN | 16 |
| 33 | "Short Red Pillar" | Decoration | 6 | 15 WHITE | 6 BROWN | 16 |
| 34 | "Candle" | Decoration (light sources) | 1 | 15 WHITE | 6 BROWN | 16 |
| 35 | "Candelabra" | Decoration (light sources) | 3 | 15 WHITE | 6 BROWN | 16 |
| 36 | "Pillar w/Heart" | Decoration | 7 | 15 WHITE | 6 BROWN | 16 |
| 37 | "Red Pillar w/Skull" | Decoration | 8 | 15 WHITE | 6 BROWN | 16 |
| 38 | "Red Skull Key" | Bonus | 4 | 10 LIGHTGREEN | 13 LIGHTMAGENTA | 20 |
| 39 | "Yellow Skull Key" | Bonus | 5 | 10 LIGHTGREEN | 13 LIGHTMAGENTA | 20 |
| 40 | "Blue Skull Key" | Bonus | 6 | 10 LIGHTGREEN | 13 LIGHTMAGENTA | 20 |
| 41 | "Eye in Symbol" | Decoration | 9 | 15 WHITE | 6 BROWN | 16 |
| 42 | "Skulls in Flames" | Decoration (dead bodies) | 15 | 15 WHITE | 6 BROWN | 16 |
| 43 | "Grey Tree" | Decoration | 11 | 15 WHITE | 6 BROWN | 16 |
| 44 | "Tall Blue Torch" | Decoration (light sources) | 4 | 15 WHITE | 6 BROWN | 16 |
| 45 | "Tall Green Torch" | Decoration (light sources) | 5 | 15 WHITE | 6 BROWN | 16 |
| 46 | "Tall Red Torch" | Decoration (light sources) | 6 | 15 WHITE | 6 BROWN | 16 |
| 47 | "Brown Stub" | Decoration | 10 | 15 WHITE | 6 BROWN | 16 |
| 48 | "Technical Column" | Decoration | 2 | 15 WHITE | 6 BROWN | 16 |
| 49 | "Swaying Body" | Decoration (hanging bodies) | 1 | 15 WHITE | 6 BROWN | 16 |
| 50 | "Hanging Arms Out" | Decoration (hanging bodies) | 2 | 15 WHITE | 6 BROWN | 16 |
| 51 | "One-legged Body" | Decoration (hanging bodies) | 3 | 15 WHITE | 6 BROWN | 16 |
| 52 | "Hanging Torso" | Decoration (hanging bodies) | 4 | 15 WHITE | 6 BROWN | 16 |
| 53 | "Hanging Leg" | Decoration (hanging bodies) | 5 | 15 WHITE | 6 BROWN | 16 |
| 54 | "Tall Brown Tree" | Decoration | 12 | 15 WHITE | 6 BROWN | 32 |
| 55 | "Short Blue Torch" | Decoration (light sources) | 7 | 15 WHITE | 6 BROWN | 16 |
| 56 | "Short Green Torch" | Decoration (light sources) | 8 | 15 WHITE | 6 BROWN | 16 |
| 57 | "Short Red Torch" | Decoration (light sources) | 9 | 15 WHITE | 6 BROWN | 16 |
| 58 | "Spector" | Enemy | 5 | 12 LIGHTRED | 4 RED | 30 |
| 59 | "Hanging Arms Out 2" | Decoration (hanging bodies) | 7 | 15 WHITE | 6 BROWN | 16 |
| 60 | "Hanging Torso 2" | Decoration (hanging bodies) | 9 | 15 WHITE | 6 BROWN | 16 |
| 61 | "One-legged Body 2" | Decoration (hanging bodies) | 8 | 15 WHITE | 6 BROWN | 16 |
| 62 | "Hanging Leg 2" | Decoration (hanging bodies) | 10 | 15 WHITE | 6 BROWN | 16 |
| 63 | "Swaying Body 2" | Decoration (hanging bodies) | 6 | 15 WHITE | 6 BROWN | 16 |
| 2001 | "Shotgun" | Weapon | 1 | 6 BROWN | 1 BLUE | 20 |
| 2002 | "Chaingun" | Weapon | 2 | 6 BROWN | 1 BLUE | 20 |
| 2003 | "Rocket Launcher" | Weapon | 3 | 6 BROWN | 9 LIGHTBLUE | 20 |
| 2004 | "Plasma Gun" | Weapon | 4 | 6 BROWN | 9 LIGHTBLUE | 20 |
| 2005 | "Chainsaw" | Weapon | 5 | 6 BROWN | 1 BLUE | 20 |
| 2006 | "BFG9000" | Weapon | 10 | 6 BROWN | 9 LIGHTBLUE | 20 |
| 2007 | "Ammo Clip" | Weapon | 7 | 6 BROWN | 3 CYAN | 20 |
| 2008 | "Shells" | Weapon | 6 | 6 BROWN | 3 CYAN | 20 |
| 2010 | "Rocket" | Weapon | 8 | 6 BROWN | 3 CYAN | 20 |
| 2011 | "Stim Pack" | Bonus | 11 | 10 LIGHTGREEN | 3 CYAN | 20 |
| 2012 | "Medical Kit" | Bonus | 12 | 10 LIGHTGREEN | 11 LIGHTCYAN | 20 |
| 2013 | "Soul Sphere" | Bonus | 13 | 10 LIGHTGREEN | 13 LIGHTMAGENTA | 20 |
| 2014 | "Health Potion" | Bonus | 10 | 10 LIGHTGREEN | 5 MAGENTA | 20 |
| 2015 | "Armour Helmet" | Bonus | 7 | 10 LIGHTGREEN | 5 MAGENTA | 20 |
| 2018 | "Green Armour" | Bonus | 8 | 10 LIGHTGREEN | 3 CYAN | 20 |
| 2019 | "Blue Armour" | Bonus | 9 | 10 LIGHTGREEN | 11 LIGHTCYAN | 20 |
| 2022 | "Invulnerability" | Bonus | 19 | 10 LIGHTGREEN | 13 LIGHTMAGENTA | 20 |
| 2023 | "Beserk Sphere" | Bonus | 18 | 10 LIGHTGREEN | 13 LIGHTMAGENTA | 20 |
| 2024 | "Blur Sphere" | Bonus | 14 | 10 LIGHTGREEN | 13 LIGHTMAGENTA | 20 |
| 2025 | "Radiation Suit" | Bonus | 16 | 10 LIGHTGREEN | 13 LIGHTMAGENTA | 20 |
| 2026 | "Computer Map" | Bonus | 15 | 10 LIGHTGREEN | 13 LIGHTMAGENTA | 20 |
| 2028 | "Lamp" | Decoration (light sources) | 2 | 15 WHITE | 6 BROWN | 16 |
| 2035 | "Barrel" | Decoration | 1 | 15 WHITE | 14 YELLOW | 10 |
| 2045 | "Lite Amp. Goggles" | Bonus | 17 | 10 LIGHTGREEN | 13 LIGHTMAGENTA | 20 |
| 2046 | "Box of Rockets" | Weapon | 13 | 6 BROWN | 11 LIGHTCYAN | 20 |
| 2047 | "Energy Cell" | Weapon | 9 | 6 BROWN | 3 CYAN | 20 |
| 2048 | "Box of Ammo" | Weapon | 12 | 6 BROWN | 11 LIGHTCYAN | 20 |
| 2049 | "Box of Shells" | Weapon | 11 | 6 BROWN | 11 LIGHTCYAN | 20 |
| 3001 | "Imp" | Enemy | 3 | 12 LIGHTRED | 4 RED | 20 |
| 3002 | "Demon" | Enemy | 4 | 12 LIGHTRED | 4 RED | 30 |
| 3003 | "Baron" | Enemy | 6 | 12 LIGHTRED | 12 LIGHTRED | 24 |
| 3004 | "Trooper" | Enemy | 1 | 12 LIGHTRED | 4 RED | 20 |
| 3005 | "Cacodemon" | Enemy | 8 | 12 LIGHTRED | 12 LIGHTRED | 31 |
| 3006 | "Lost Soul" | Enemy | 7 | 12 LIGHTRED | 4 RED | 16 |
)TABLE";

/* DOOM II's types, known in both games, offered by the menus in DOOM II
   only, each at the end of its class's menu in this order.
   Type | name | class | normal colour | alternate colour | radius */
const char Doom2ThingRows[] = R"TABLE(
| 64 | "Arch-Vile" | Enemy | 12 LIGHTRED | 12 LIGHTRED | 20 |
| 65 | "Chaingunner" | Enemy | 12 LIGHTRED | 4 RED | 20 |
| 66 | "Revenant" | Enemy | 12 LIGHTRED | 4 RED | 20 |
| 67 | "Mancubus" | Enemy | 12 LIGHTRED | 12 LIGHTRED | 48 |
| 68 | "Arachnotron" | Enemy | 12 LIGHTRED | 12 LIGHTRED | 64 |
| 69 | "Hell Knight" | Enemy | 12 LIGHTRED | 4 RED | 24 |
| 71 | "Pain Elemental" | Enemy | 12 LIGHTRED | 12 LIGHTRED | 31 |
| 72 | "Commander Keen" | Enemy | 12 LIGHTRED | 4 RED | 16 |
| 84 | "Wolfenstein SS" | Enemy | 12 LIGHTRED | 4 RED | 20 |
| 88 | "Boss Brain" | Enemy | 12 LIGHTRED | 12 LIGHTRED | 16 |
| 89 | "Boss Shooter" | Enemy | 12 LIGHTRED | 12 LIGHTRED | 20 |
| 87 | "Spawn Spot" | Teleport landing | 15 WHITE | 14 YELLOW | 20 |
| 82 | "Super Shotgun" | Weapon | 6 BROWN | 1 BLUE | 20 |
| 83 | "Megasphere" | Bonus | 10 LIGHTGREEN | 13 LIGHTMAGENTA | 20 |
| 70 | "Burning Barrel" | Decoration | 15 WHITE | 6 BROWN | 16 |
| 85 | "Tall Techno Lamp" | Decoration (light sources) | 15 WHITE | 6 BROWN | 16 |
| 86 | "Short Techno Lamp" | Decoration (light sources) | 15 WHITE | 6 BROWN | 16 |
| 73 | "Hanging Victim, Guts Out" | Decoration (hanging bodies) | 15 WHITE | 6 BROWN | 16 |
| 74 | "Hanging Victim, No Brain" | Decoration (hanging bodies) | 15 WHITE | 6 BROWN | 16 |
| 75 | "Hanging Torso Look Down" | Decoration (hanging bodies) | 15 WHITE | 6 BROWN | 16 |
| 76 | "Hanging Torso Open Skull" | Decoration (hanging bodies) | 15 WHITE | 6 BROWN | 16 |
| 77 | "Hanging Torso Looking Up" | Decoration (hanging bodies) | 15 WHITE | 6 BROWN | 16 |
| 78 | "Hanging Torso No Brain" | Decoration (hanging bodies) | 15 WHITE | 6 BROWN | 16 |
| 79 | "Pool of Blood and Bones" | Decoration (dead bodies) | 15 WHITE | 6 BROWN | 20 |
| 80 | "Pool of Blood" | Decoration (dead bodies) | 15 WHITE | 6 BROWN | 20 |
| 81 | "Pool of Brains" | Decoration (dead bodies) | 15 WHITE | 6 BROWN | 20 |
)TABLE";

/* Class | types in menu order */
const char ClassRows[] = R"TABLE(
| Player | 1, 2, 3, 4, 11 |
| Enemy | 3004, 9, 3001, 3002, 58, 3003, 3006, 3005, 16, 7 |
| Weapon | 2001, 2002, 2003, 2004, 2005, 2008, 2007, 2010, 2047, 2006, 2049, 2048, 2046, 17, 8 |
| Bonus | 13, 6, 5, 38, 39, 40, 2015, 2018, 2019, 2014, 2011, 2012, 2013, 2024, 2026, 2025, 2045, 2023, 2022 |
| Decoration | 2035, 48, 30, 32, 31, 33, 36, 37, 41, 47, 43, 54 |
| Decoration (light sources) | 34, 2028, 35, 44, 45, 46, 55, 56, 57 |
| Decoration (dead bodies) | 15, 18, 19, 20, 21, 22, 10, 12, 24, 27, 28, 29, 25, 26, 42 |
| Decoration (hanging bodies) | 49, 50, 51, 52, 53, 63, 59, 61, 60, 62 |
| Teleport landing | 14 |
)TABLE";

/* type | short name | long name */
const char LineDefRows[] = R"TABLE(
| 0 | "-- Normal" | "-- Normal" |
| 1 | "DR Door" | "DR Open door (closes after 5 seconds)" |
| 2 | "W1 Open door (O)" | "W1 Open door (stays open)" |
| 3 | "W1 Close door" | "W1 Close door" |
| 5 | "W1 Raise floor?C" | "W1 Raise floor to match Ne. ceiling/highest floor ?" |
| 7 | "S1 Raise stairs" | "S1 Raise stairs (several sectors 0/999)" |
| 8 | "W1 Raise stairs" | "W1 Raise stairs (several sectors 0/999)" |
| 9 | "S1 Lower+neigh.T" | "S1 Lower floor, raise Ne. floor & match outer texture" |
| 10 | "W1 Lower lift" | "W1 Lower lift (rises after 3 seconds)" |
| 11 | "S- End level" | "S- End level, go to next level" |
| 13 | "W1 Lights on!" | "W1 Light level goes to 255" |
| 14 | "S1 Raise floor>N" | "S1 Raise floor to 64 above Ne. floor" |
| 16 | "W1 Close door 30" | "W1 Close door for 30 seconds" |
| 18 | "S1 Raise floor N" | "S1 Raise floor to match Ne. floor" |
| 19 | "W1 Lower floor N" | "W1 Lower floor to match Ne. floor" |
| 20 | "S1 Raise floor T" | "S1 Raise floor to match Ne. floor, texture and type" |
| 21 | "S1 Lower floor<C" | "S1 Lower floor for 3 seconds, then raise up to Ne. ceiling" |
| 22 | "W1 Raise floor T" | "W1 Raise floor to match Ne. floor, texture and type" |
| 23 | "S1 Lower floor<?" | "S1 Lower floor to match lowest Ne. floor ?" |
| 26 | "DR Blue door" | "DR Open door (closes after 5 seconds), Blue key" |
| 27 | "DR Yellow door" | "DR Open door (closes after 5 seconds), Yellow key" |
| 28 | "DR Red door" | "DR Open door (closes after 5 seconds), Red key" |
| 29 | "S1 Open door" | "S1 Open door (closes after 5 seconds)" |
| 30 | "W1 Raise floor>?" | "W1 Raise floor to 100-128 above Ne. floor ?" |
| 31 | "D1 Door (stay O)" | "D1 Open door (stays open)" |
| 32 | "D1 Blue door O" | "D1 Open door (stays open), Blue key" |
| 33 | "D1 Red door O" | "D1 Open door (stays open), Red key" |
| 34 | "D1 Yellow door O" | "D1 Open door (stays open), Yellow key" |
| 35 | "W1 Lights out!" | "W1 Light level goes to 0" |
| 36 | "W1 Lower floor>N" | "W1 Lower floor to 8 above Ne. floor" |
| 37 | "W1 Lower floor T" | "W1 Lower floor to match Ne. floor, texture and type" |
| 38 | "W1 Lower floor" | "W1 Lower floor to match Ne. floor ?" |
| 39 | "W1 Teleport" | "W1 Teleport to another sector" |
| 40 | "W1 Raise ceiling" | "W1 Raise ceiling to match Ne. ceiling" |
| 41 | "S1 Lower ceiling" | "S1 Lower ceiling to floor" |
| 42 | "SR Close door" | "SR Close door" |
| 44 | "W1 Lower ceil. >" | "W1 Lower ceiling to 8 above floor" |
| 46 | "G1 Shoot to open" | "G1 Open door (stays open), when shot" |
| 48 | "-- Animated wall" | "-- Animated wall (scrolls horizontally)" |
| 51 | "S- Secret level" | "S- End level, go to secret level" |
| 52 | "W- End level" | "W- End level, go to next level" |
| 56 | "W1 Raise floor<C" | "W1 Raise floor to 8 below Ne. ceiling" |
| 58 | "W1 Raise floor32" | "W1 Raise floor up 32" |
| 59 | "W1 Raise floor>T" | "W1 Raise floor up 8 and match Ne. texture and type" |
| 61 | "SR Open door (O)" | "SR Open door (stays open)" |
| 62 | "WR Raise lift/SL" | "WR Raise lift (also a Switch to Lower the lift)" |
| 63 | "SR Open door" | "SR Open door (closes after 5 seconds)" |
| 70 | "SR Lower floor >" | "SR Lower floor to 8 above Ne. floor" |
| 73 | "WR Crushing ceil" | "WR Start crushing ceiling (Slow)" |
| 74 | "WR Stop crushing" | "WR Stop crushing ceiling" |
| 75 | "WR Close door" | "WR Close door" |
| 76 | "WR Close door 30" | "WR Close door for 30 seconds" |
| 77 | "WR Fast crushing" | "WR Start crushing ceiling (Fast)" |
| 80 | "WR Lights up N" | "WR Light level goes to maximum Ne. light level" |
| 82 | "WR Lower floor" | "WR Lower floor to match Ne. floor" |
| 86 | "WR Open door (O)" | "WR Open door (stays open)" |
| 87 | "WR Moving floor" | "WR Start moving floor (up/down every 5 seconds)" |
| 88 | "WR Lower lift" | "WR Lower lift (rises after 3 seconds)" |
| 89 | "WR Stop moving f" | "WR Stop moving floor" |
| 90 | "WR Open door" | "WR Open door (closes after 5 seconds)" |
| 91 | "WR Raise floor C" | "WR Raise floor to match Ne. ceiling" |
| 97 | "WR Teleport" | "WR Teleport to another sector" |
| 98 | "WR Lower floor >" | "WR Lower floor to 8 above Ne. floor" |
| 102 | "S? Lower floor" | "S? Lower floor to match Ne. floor" |
| 103 | "S1 Open Door (O)" | "S1 Open Door (stays open)" |
| 104 | "W1 Lights down N" | "W1 Light level goes to minimum Ne. light level" |
)TABLE";

/* type | short name | long name */
const char SectorRows[] = R"TABLE(
| 0 | "Normal" | "Normal" |
| 1 | "Blinks random." | "Light blinks randomly" |
| 2 | "Blinks 0.5 sec" | "Light blinks every 0.5 second" |
| 3 | "Blinks 1.0 sec" | "Light blinks every second" |
| 4 | "-20% & blinks" | "-10/20% health and light blinks every 0.5 second" |
| 5 | "-10% health" | "-5/10% health" |
| 6 | "DO NOT USE!" | "DO NOT USE!" |
| 7 | "-5% health" | "-2/5% health (acid floor)" |
| 8 | "Pulsates 2 sec" | "Light pulsates every 2 seconds" |
| 9 | "Secret" | "Secret (credit if discovered)" |
| 10 | "Unknown ???" | "Unknown ??? (ceiling goes down)" |
| 11 | "-20% & end lev" | "-10/20% health and end level when health <= 10%" |
| 12 | "Pulsates" | "Light smoothly pulsates" |
| 13 | "Blinks .25 sec" | "Blinks every 0.25 seconds" |
| 14 | "Unknown ???" | "Unknown ???" |
| 15 | "DO NOT USE!" | "DO NOT USE!" |
| 16 | "-20% health" | "-10/20% health" |
)TABLE";

/* The cells of each "| a | b |" line, trimmed, quotes and \" undone. */
std::vector<std::vector<std::string>> ParseRows(const char *text)
{
    // Each row becomes one vector of strings, so callers index cells by column number. Nothing
    // here checks the column count. That is why the catalogue tests assert the row count and the
    // cell count before they read a cell.
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The raw strings open with a newline, so the first line read is empty. The empty test
        // must come before line[0] is looked at.
        if (line.empty() || line[0] != '|')
            continue;
        std::vector<std::string> cells;
        // Scanning starts just past the leading bar. For "| 5 | "Blue KeyCard" |" the first " |"
        // is at index 3, so the cell is the text from index 1, " 5", and the next scan starts at
        // index 5.
        size_t pos = 1;
        while (pos < line.size()) {
            // The delimiter is a space and a bar together, so a bar that directly follows another
            // character stays part of the cell. A row must therefore end in " |", or its last cell
            // is dropped by the break below.
            size_t bar = line.find(" |", pos);
            if (bar == std::string::npos)
                break;
            // Trimming comes before the quotes are removed. Padding around a quoted name goes,
            // while spaces inside the quotes survive as part of the expected text.
            std::string c = line.substr(pos, bar - pos);
            while (!c.empty() && c.front() == ' ') c.erase(0, 1);
            while (!c.empty() && c.back() == ' ') c.pop_back();
            // The size test keeps a cell holding a single quote mark from counting as both its own
            // opening and closing quote, which would make size() - 2 wrap round.
            if (c.size() >= 2 && c.front() == '"' && c.back() == '"') {
                c = c.substr(1, c.size() - 2);
                // Each pass erases the backslash and leaves the quote behind it. The string then
                // holds one escape fewer, so the search can restart from the front and still end.
                for (size_t q; (q = c.find("\\\"")) != std::string::npos;)
                    c.erase(q, 1);
            }
            cells.push_back(c);
            // Skips both delimiter characters. After the last cell this equals line.size(), which
            // ends the loop without adding an empty cell.
            pos = bar + 2;
        }
        rows.push_back(cells);
    }
    return rows;
}

// The position in this array is the class number. ClassIndex turns a table's class text into that
// number, and ClassListsInMenuOrder checks the same order against GetThingClassName and the rows
// of ClassRows. A new class therefore needs its place here, in ClassRows and in the loop bound of
// ClassIndex.
const char *const ClassNames[] = {
    "Player", "Enemy", "Weapon", "Bonus", "Decoration",
    "Decoration (light sources)", "Decoration (dead bodies)",
    "Decoration (hanging bodies)", "Teleport landing",
};

// Gives the class number for a name in the tables by exact comparison. A text that matches no
// class, such as the "none" of type 23, gives THING_CLASS_NONE. A misspelt class in a row gives
// the same value, and then fails where it is compared with GetThingClass.
int ClassIndex(const std::string &name)
{
    for (int i = 0; i < 9; i++)
        if (name == ClassNames[i])
            return i;
    return THING_CLASS_NONE;
}

// Saves the global colour option when constructed and puts it back when the scope ends. Tests that
// change Colour2 declare one first, so the old value returns even when a failing ASSERT leaves the
// test early.
struct Colour2Guard {
    int16_t saved = Colour2;
    ~Colour2Guard() { Colour2 = saved; }
};

/* The game the menus are built for, set for one test. */
struct GameGuard {
    // Member initialisers run before the constructor body, so this captures the old game before
    // GameDoom2 is overwritten. Setting the global in an initialiser placed ahead of this one
    // would lose the value to restore.
    int16_t saved = GameDoom2;
    explicit GameGuard(int16_t doom2) { GameDoom2 = doom2; }
    ~GameGuard() { GameDoom2 = saved; }
};

/* A class's menu as the types GetThingClassTypes lists. */
std::vector<int> MenuOf(int cls)
{
    // The list depends on GameDoom2 at the time of the call, so a GameGuard has to be in place
    // first. The types are copied out, and the result no longer depends on the returned pointer.
    const int16_t *got = GetThingClassTypes((int16_t)cls);
    std::vector<int> have;
    // A null list gives an empty vector, because the pointer is tested before it is read. The
    // types end at -1, and the index bound stops the loop after THING_CLASS_MAX + 1 entries if
    // that end mark is absent.
    for (int i = 0; got != nullptr && i <= THING_CLASS_MAX && got[i] != -1; i++)
        have.push_back(got[i]);
    return have;
}

}  // namespace

TEST(ThingCatalogue, EveryListedTypeMatchesItsRow)
{
    // The loop leaves Colour2 at 1, so the guard is needed to keep that from leaking into later
    // tests.
    Colour2Guard guard;
    auto rows = ParseRows(ThingRows);
    // 63 types from 1 to 63 and 34 from 2001 up make 97. Without this check a table that failed to
    // parse would leave the loop nothing to compare, and the test would pass.
    ASSERT_EQ(rows.size(), 97u);
    for (const auto &r : rows) {
        ASSERT_EQ(r.size(), 7u);
        // atoi stops at the first character that is not a digit. The type cell converts whole,
        // while a colour cell such as "10 LIGHTGREEN" gives 10 and its colour name is there for
        // the reader alone.
        int16_t type = (int16_t)atoi(r[0].c_str());
        SCOPED_TRACE("type " + r[0]);
        EXPECT_STREQ(GetThingName(type), r[1].c_str());
        EXPECT_EQ(GetThingClass(type), ClassIndex(r[2]));
        // The option is switched between the two lookups of one type, so both colour columns are
        // checked. Cell 3, the place in the menu, is left to PlaceColumnAgreesWithMenuOrder.
        Colour2 = 0;
        EXPECT_EQ(GetThingColour(type), atoi(r[4].c_str()));
        Colour2 = 1;
        EXPECT_EQ(GetThingColour(type), atoi(r[5].c_str()));
        EXPECT_EQ(GetThingRadius(type), atoi(r[6].c_str()));
    }
}

/* DOOM II's rows name, colour and size their types in either game. */
TEST(ThingCatalogue, Doom2TypesMatchTheirRowsInBothGames)
{
    Colour2Guard guard;
    auto rows = ParseRows(Doom2ThingRows);
    // The types run from 64 to 89 without a gap, which makes 26 rows.
    ASSERT_EQ(rows.size(), 26u);
    for (int16_t game : {0, 1}) {
        // Constructed anew in each pass, so the game is restored before the next pass saves it
        // again.
        GameGuard g(game);
        for (const auto &r : rows) {
            // These rows have no place column. The colours are therefore cells 3 and 4 and the
            // radius cell 5, one to the left of where ThingRows has them.
            ASSERT_EQ(r.size(), 6u);
            int16_t type = (int16_t)atoi(r[0].c_str());
            SCOPED_TRACE("type " + r[0] + " game " + std::to_string(game));
            EXPECT_STREQ(GetThingName(type), r[1].c_str());
            EXPECT_EQ(GetThingClass(type), ClassIndex(r[2]));
            Colour2 = 0;
            EXPECT_EQ(GetThingColour(type), atoi(r[3].c_str()));
            Colour2 = 1;
            EXPECT_EQ(GetThingColour(type), atoi(r[4].c_str()));
            EXPECT_EQ(GetThingRadius(type), atoi(r[5].c_str()));
        }
    }
}

/*
 * DOOM's menus are the table's; DOOM II's are the same with DOOM II's
 * types appended in the order of their rows.
 */
TEST(ThingCatalogue, Doom2MenusAppendTheirTypesOnlyInDoom2)
{
    auto rows = ParseRows(ClassRows);
    auto doom2 = ParseRows(Doom2ThingRows);
    for (int16_t game : {0, 1}) {
        GameGuard g(game);
        std::set<int> offered;
        // For each class the expected menu is built from the tables and compared as a whole, order
        // included. Teleport landing, for example, should be {14} in DOOM and {14, 87} in DOOM II.
        for (int c = 0; c < NUM_THING_CLASSES; c++) {
            SCOPED_TRACE(std::string(ClassNames[c]) + " game " + std::to_string(game));
            std::vector<int> want;
            std::istringstream in(rows[c][1]);
            // Splitting "1, 2, 3" at the commas leaves a space before the later numbers, which
            // atoi skips.
            for (std::string n; std::getline(in, n, ',');)
                want.push_back(atoi(n.c_str()));
            // Walking the DOOM II rows in table order fixes the order of the appended types.
            // Reordering those rows therefore changes what this test demands of the menus, even
            // though the other tests would not notice.
            if (game)
                for (const auto &r : doom2)
                    if (ClassIndex(r[2]) == c)
                        want.push_back(atoi(r[0].c_str()));
            std::vector<int> have = MenuOf(c);
            EXPECT_EQ(have, want);
            // The set merges repeated types, so its size would fall short of the sum of the menus
            // if a type were offered twice.
            offered.insert(have.begin(), have.end());
        }
        // The nine DOOM menus hold 5 + 10 + 15 + 19 + 12 + 9 + 15 + 10 + 1 = 96 types, and the 26
        // of DOOM II bring that to 122.
        EXPECT_EQ(offered.size(), game ? 122u : 96u);
    }
}

/*
 * Every Thing of DOOM II's levels in Freedoom has a name and a menu, the
 * catalogue's DOOM II types among them.  (Freedoom marks a few spots with
 * type 32000, which no game defines.)
 */
TEST(ThingCatalogue, Freedoom2sThingsAreAllKnown)
{
    GameGuard game(1);
    std::string wad = ReadFileBytes(Freedoom2Wad());
    std::set<int> seen;
    bool inlevel = false;
    for (const WadDirEntry &e : ReadWadDirectory(wad)) {
        // A level's marker is an empty lump named like MAP01, and its data lumps follow it. The
        // flag changes at empty lumps alone, so it stays set up to THINGS, which comes first after
        // the marker. Another empty marker clears it again.
        if (e.size == 0)
            inlevel = e.name.size() == 5 && e.name.compare(0, 3, "MAP") == 0;
        if (!inlevel || e.name != "THINGS")
            continue;
        std::string th = WadEntryData(wad, e);
        // A Thing record is 10 bytes: x, y, angle, type and flags as little-endian 16-bit values,
        // so the type is in bytes 6 and 7. Bytes D1 07 give 0x07D1, type 2001. The uint8_t casts
        // matter where char is signed, because D1 would otherwise extend to FFD1 and spoil the
        // high byte. An incomplete record at the end is ignored.
        for (size_t i = 0; i + 10 <= th.size(); i += 10)
            seen.insert((int16_t)((uint8_t)th[i + 6] | (uint8_t)th[i + 7] << 8));
    }
    int doom2types = 0;
    for (int t : seen) {
        if (t == 32000)
            continue;
        SCOPED_TRACE(t);
        // rfind with position 0 can match at the start alone. It returns 0 when the name begins
        // with "<UNKNOWN" and npos otherwise, so a result other than 0 means the type has a real
        // name.
        EXPECT_NE(std::string(GetThingName((int16_t)t)).rfind("<UNKNOWN", 0), 0u);
        int cls = GetThingClass((int16_t)t);
        ASSERT_NE(cls, THING_CLASS_NONE);
        std::vector<int> menu = MenuOf(cls);
        // Having a class is not enough: type 23, for one, has a name but no menu. The type must
        // also be in the list that its own class offers.
        EXPECT_NE(std::find(menu.begin(), menu.end(), t), menu.end());
        // The comparison yields 0 or 1, so this counts the distinct DOOM II types met in the
        // levels.
        doom2types += t >= 64 && t <= 89;
    }
    // Guards against an empty pass. If no THINGS lump were found, the loop above would have
    // checked nothing and this count would be 0. The limit is below 26 so that the levels need not
    // use every type.
    EXPECT_GE(doom2types, 20);
}

TEST(ThingCatalogue, EveryOtherTypeIsUnknown)
{
    Colour2Guard guard;
    // Collects the types of both tables, because DOOM II's types are known whichever game is set.
    // What remains is 65536 - 97 - 26 = 65413 values that must get the defaults.
    std::set<int> known;
    for (const auto &r : ParseRows(ThingRows))
        known.insert(atoi(r[0].c_str()));
    for (const auto &r : ParseRows(Doom2ThingRows))
        known.insert(atoi(r[0].c_str()));
    // The counter is an int because an int16_t can't exceed 32767, and the loop would not end. The
    // checks inside are ASSERTs, so a broken default reports one value instead of tens of
    // thousands.
    for (int t = -32768; t <= 32767; t++) {
        if (known.count(t))
            continue;
        char want[32];
        // The sign counts towards the width of four, so -1 becomes "-001". The longest result,
        // "<UNKNOWN -32768>", takes 16 characters and fits the buffer.
        snprintf(want, sizeof want, "<UNKNOWN %04d>", t);
        ASSERT_STREQ(GetThingName((int16_t)t), want) << t;
        Colour2 = 0;
        ASSERT_EQ(GetThingColour((int16_t)t), WHITE) << t;
        // An unknown type is WHITE under both settings of the option, unlike a known decoration,
        // which changes from WHITE to BROWN.
        Colour2 = 1;
        ASSERT_EQ(GetThingColour((int16_t)t), WHITE) << t;
        ASSERT_EQ(GetThingRadius((int16_t)t), 16) << t;
        ASSERT_EQ(GetThingClass((int16_t)t), THING_CLASS_NONE) << t;
    }
}

TEST(ThingCatalogue, UnknownNamesAreZeroFilled)
{
    // The texts are written out by hand because the sweep over all values builds its expectation
    // with a format string and would share a mistake in it. Covered are gaps between known types,
    // zero, a padded negative, and a value wider than four characters that must not be cut.
    const struct { int16_t type; const char *name; } cases[] = {
        { 2009, "<UNKNOWN 2009>" }, { 2016, "<UNKNOWN 2016>" },
        { 0, "<UNKNOWN 0000>" },    { -1, "<UNKNOWN -001>" },
        { 4000, "<UNKNOWN 4000>" }, { -32768, "<UNKNOWN -32768>" },
    };
    for (const auto &c : cases)
        EXPECT_STREQ(GetThingName(c.type), c.name);
}

TEST(ThingCatalogue, ColourFollowsTheOptionAtEveryCall)
{
    Colour2Guard guard;
    // The same types are looked up again after the option changes, which would show a colour
    // remembered from the first call. Type 11 goes from GREEN to LIGHTGREEN, and type 7 is
    // LIGHTRED in both columns of its row.
    Colour2 = 0;
    EXPECT_EQ(GetThingColour(11), GREEN);
    EXPECT_EQ(GetThingColour(23), WHITE);
    Colour2 = 1;
    EXPECT_EQ(GetThingColour(11), LIGHTGREEN);
    EXPECT_EQ(GetThingColour(23), BROWN);
    EXPECT_EQ(GetThingColour(7), LIGHTRED);
}

TEST(ThingCatalogue, ClassListsInMenuOrder)
{
    // ClassRows lists DOOM's menus alone. With DOOM II set, the appended types would make the
    // comparison fail.
    GameGuard game(0);
    auto rows = ParseRows(ClassRows);
    // Ties the table to NUM_THING_CLASSES. The loop below indexes both rows and ClassNames by
    // class number, so this has to hold before it starts.
    ASSERT_EQ(rows.size(), (size_t)NUM_THING_CLASSES);
    std::set<int> offered;
    for (int c = 0; c < NUM_THING_CLASSES; c++) {
        SCOPED_TRACE(ClassNames[c]);
        EXPECT_STREQ(GetThingClassName((int16_t)c), ClassNames[c]);
        ASSERT_EQ(rows[c][0], ClassNames[c]);
        std::vector<int> want;
        std::istringstream in(rows[c][1]);
        for (std::string n; std::getline(in, n, ',');)
            want.push_back(atoi(n.c_str()));
        const int16_t *got = GetThingClassTypes((int16_t)c);
        // Must be an ASSERT, since the loop below reads through the pointer.
        ASSERT_NE(got, nullptr);
        std::vector<int> have;
        for (int i = 0; i <= THING_CLASS_MAX && got[i] != -1; i++)
            have.push_back(got[i]);
        EXPECT_EQ(have, want);
        for (int t : want) {
            // Checks the opposite direction as well: a type listed in a class's menu must report
            // that same class from GetThingClass.
            EXPECT_EQ(GetThingClass((int16_t)t), c) << t;
            offered.insert(t);
        }
    }
    /* Every catalogued type but 23 is in exactly one menu. */
    EXPECT_EQ(offered.size(), 96u);
    EXPECT_EQ(offered.count(23), 0u);
    // One below and one past the valid class numbers. Both must give null and not a neighbouring
    // list, and MenuOf relies on that null to return an empty menu.
    EXPECT_EQ(GetThingClassTypes(-1), nullptr);
    EXPECT_EQ(GetThingClassTypes(NUM_THING_CLASSES), nullptr);
    EXPECT_EQ(GetThingClassName(NUM_THING_CLASSES), nullptr);
}

TEST(ThingCatalogue, PlaceColumnAgreesWithMenuOrder)
{
    // The place numbers were counted in DOOM's menus, so the game is fixed here too.
    GameGuard game(0);
    for (const auto &r : ParseRows(ThingRows)) {
        int cls = ClassIndex(r[2]);
        // Type 23 has neither a class nor a place, its cell being "-", so there is no menu to
        // index.
        if (cls == THING_CLASS_NONE)
            continue;
        int place = atoi(r[3].c_str());
        // Places count from 1. The Blue KeyCard, type 5, has place 3 in Bonus, whose menu begins
        // 13, 6, 5, so index 2 must hold 5.
        EXPECT_EQ(GetThingClassTypes((int16_t)cls)[place - 1],
                  atoi(r[0].c_str())) << r[0];
    }
}

TEST(ThingWords, AngleNames)
{
    const struct { int16_t angle; const char *name; } cases[] = {
        { 0, "East" },        { 45, "NorthEast" }, { 90, "North" },
        { 135, "NorthWest" }, { 180, "West" },     { 225, "SouthWest" },
        { 270, "South" },     { 315, "SouthEast" },
    };
    for (int a = -32768; a <= 32767; a++) {
        // The illegal text is the default, and the eight exact angles replace it. Angles are not
        // reduced to one turn, so 360 and -45 are expected to be illegal although they point East
        // and SouthEast.
        const char *want = "<ILLEGAL ANGLE>";
        for (const auto &c : cases)
            if (c.angle == a)
                want = c.name;
        ASSERT_STREQ(GetAngleName((int16_t)a), want) << a;
    }
}

TEST(ThingWords, WhenNames)
{
    // Each set bit among the lowest five adds a word with a trailing space, in order from the
    // lowest bit. 24 is 8 + 16 and gives "Deaf Multi ". Higher bits add nothing: 0x45 is 64 + 4 +
    // 1 and gives "D12 D45 ", and 32 alone gives an empty text.
    const struct { int16_t flags; const char *text; } cases[] = {
        { 0, "" },
        { 1, "D12 " },
        { 2, "D3 " },
        { 4, "D45 " },
        { 7, "D12 D3 D45 " },
        { 8, "Deaf " },
        { 16, "Multi " },
        { 24, "Deaf Multi " },
        { 31, "D12 D3 D45 Deaf Multi " },
        { 32, "" },
        { (int16_t)0xFFFF, "D12 D3 D45 Deaf Multi " },
        { 0x45, "D12 D45 " },
    };
    for (const auto &c : cases)
        EXPECT_STREQ(GetWhenName(c.flags), c.text) << c.flags;
}

TEST(Names, ObjectKindsAndEditModes)
{
    // The two functions differ on purpose for some kinds. LineDefs and SideDefs share one edit
    // mode, while Reject and Blockmap have an object name but no mode of their own. Values just
    // outside 1 to 10, and the lowest int16_t, must fall through to "< Bug! >" in both.
    const struct { int16_t kind; const char *object, *mode; } cases[] = {
        { 1, "Thing", "Things" },
        { 2, "LineDef", "LineDefs & SideDefs" },
        { 3, "SideDef", "LineDefs & SideDefs" },
        { 4, "Vertex", "Vertices" },
        { 5, "Segment", "Segments" },
        { 6, "SSector", "Seg-Sectors" },
        { 7, "Node", "Nodes" },
        { 8, "Sector", "Sectors" },
        { 9, "Reject", "< Bug! >" },
        { 10, "Blockmap", "< Bug! >" },
        { 0, "< Bug! >", "< Bug! >" },
        { 11, "< Bug! >", "< Bug! >" },
        { -1, "< Bug! >", "< Bug! >" },
        { -32768, "< Bug! >", "< Bug! >" },
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(GetObjectTypeName(c.kind), c.object) << c.kind;
        EXPECT_STREQ(GetEditModeName(c.kind), c.mode) << c.kind;
    }
}

TEST(Names, LineDefTypesOverEveryValue)
{
    std::map<int, std::pair<std::string, std::string>> want;
    for (const auto &r : ParseRows(LineDefRows))
        want[atoi(r[0].c_str())] = { r[1], r[2] };
    // The map merges rows with the same number, so this count also fails when a type is listed
    // twice.
    ASSERT_EQ(want.size(), 66u);
    for (int t = -32768; t <= 32767; t++) {
        // The lookup uses find because operator[] would insert an empty entry for each missing
        // type, and the count of gaps after the loop would then come out as 0.
        auto it = want.find(t);
        std::string s = it == want.end() ? "?? UNKNOWN ?" : it->second.first;
        std::string l = it == want.end() ? "?? UNKNOWN ?" : it->second.second;
        // Comparing with a std::string compares the text. Two plain char pointers in ASSERT_EQ
        // would compare addresses.
        ASSERT_EQ(GetLineDefTypeName((int16_t)t), s) << t;
        ASSERT_EQ(GetLineDefTypeLongName((int16_t)t), l) << t;
        // A short name may have 16 characters at most, and "S1 Raise floor>N" uses all of them.
        ASSERT_LE(strlen(GetLineDefTypeName((int16_t)t)), 16u) << t;
    }
    /* The gaps below 105 are the 39 the game leaves undefined. */
    int gaps = 0;
    // 0 to 104 are 105 values, and 105 - 66 = 39.
    for (int t = 0; t <= 104; t++)
        gaps += !want.count(t);
    EXPECT_EQ(gaps, 39);
}

TEST(Names, SectorTypesOverEveryValue)
{
    auto rows = ParseRows(SectorRows);
    ASSERT_EQ(rows.size(), 17u);
    for (int t = -32768; t <= 32767; t++) {
        // The default for values outside 0 to 16 is the same text that the table gives types 6 and
        // 15, so those two can't be told from an undefined type by name.
        std::string s = "DO NOT USE!", l = "DO NOT USE!";
        if (t >= 0 && t <= 16) {
            // The row is found by position, so the type number in it must equal that position. A
            // row out of order stops the test here and not as a puzzling name mismatch.
            ASSERT_EQ(atoi(rows[t][0].c_str()), t);
            s = rows[t][1];
            l = rows[t][2];
        }
        ASSERT_EQ(GetSectorTypeName((int16_t)t), s) << t;
        ASSERT_EQ(GetSectorTypeLongName((int16_t)t), l) << t;
        // Sector short names have a tighter limit than LineDef ones. "-20% & end lev" is exactly
        // 14 characters.
        ASSERT_LE(strlen(GetSectorTypeName((int16_t)t)), 14u) << t;
    }
}

TEST(Names, LineDefFlagsCompactText)
{
    // The text goes from bit 8 down to bit 0, with two characters for a set bit and one dash for a
    // clear one, so its full length is 9 plus the number of set bits. Up to 13 characters it stays
    // whole: 0x00F has four bits and gives 13. From five bits on it is cut to 13 characters and
    // "|": 0x01F would be 14 and loses the final "m". Bits above 0x100 are ignored.
    const struct { int16_t flags; const char *text; } cases[] = {
        { 0x000, "---------" },
        { 0x001, "--------Im" },
        { 0x004, "------2S--" },
        { 0x00E, "-----Up2SMo-" },
        { 0x1FF, "MaInSoSeLoUp2|" },
        { 0x100, "Ma--------" },
        { 0x180, "MaIn-------" },
        { 0x0FF, "-InSoSeLoUp2S|" },
        { 0x03F, "---SeLoUp2SMo|" },
        { 0x01F, "----LoUp2SMoI|" },
        { 0x00F, "-----Up2SMoIm" },
        { 0x200, "---------" },
        { (int16_t)0xFE00, "---------" },
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(GetLineDefFlagsName(c.flags), c.text) << c.flags;
        EXPECT_LE(strlen(GetLineDefFlagsName(c.flags)), 14u);
    }
}

TEST(Names, LineDefFlagsLongNameIsTheHighestBit)
{
    // Indexed by bit number: names[0] belongs to flag 0x001 and names[8] to 0x100.
    const char *const names[9] = {
        "Impassible", "Monsters cannot cross this line",
        "Two-sided (may be transparent)", "Upper texture is \"unpegged\"",
        "Lower texture is \"unpegged\"", "Secret (shown as normal on the map)",
        "Blocks sound", "Invisible on the map",
        "Already on the map at startup",
    };
    for (int bit = 0; bit < 9; bit++) {
        EXPECT_STREQ(GetLineDefFlagsLongName((int16_t)(1 << bit)), names[bit]);
        /* Lower bits do not change the answer. */
        EXPECT_STREQ(GetLineDefFlagsLongName((int16_t)((2 << bit) - 1)),
                     names[bit]);
    }
    // 0x14 is 0x10 + 0x04, a value with a gap between its bits, and bit 4 decides. A value with
    // none of the nine known bits gives "UNKNOWN", whether it is 0 or 0x200.
    EXPECT_STREQ(GetLineDefFlagsLongName(0x14), "Lower texture is \"unpegged\"");
    EXPECT_STREQ(GetLineDefFlagsLongName(0), "UNKNOWN");
    EXPECT_STREQ(GetLineDefFlagsLongName(0x200), "UNKNOWN");
}

/* The info panel formats several names into one line: each call must keep
   its own text until the line is printed. */
TEST(Names, FormattedNamesSurviveLaterCalls)
{
    char line[200];
    // All six calls are made before snprintf reads any of the texts, and C++ leaves their order
    // open. If a function reused one buffer, its two results here would print as the same text.
    snprintf(line, sizeof line, "%s|%s|%s|%s|%s|%s",
             GetThingName(4242), GetThingName(-1),
             GetWhenName(1), GetWhenName(24),
             GetLineDefFlagsName(0x001), GetLineDefFlagsName(0x004));
    EXPECT_STREQ(line, "<UNKNOWN 4242>|<UNKNOWN -001>|D12 |Deaf Multi |"
                       "--------Im|------2S--");

    /* A name stays intact while fewer than NAME_RING calls follow. */
    const char *first = GetThingName(9999);
    // Makes exactly NAME_RING - 1 further calls, the most that may follow while the first text
    // must still be intact. Types from 5000 up are used because they are unknown, so each call has
    // a new text to produce. Code that keeps a name for longer has to copy it.
    for (int i = 0; i < NAME_RING - 1; i++)
        GetThingName((int16_t)(5000 + i));
    EXPECT_STREQ(first, "<UNKNOWN 9999>");
}

namespace {

/* The sprite lump names between S_START and S_END of a WAD. */
std::vector<std::string> SpriteLumps(const std::string &wad)
{
    std::vector<std::string> names;
    // The flag is set between the markers, in their single-S or double-S spelling. The markers
    // themselves take the first two branches and are not collected, and the size test leaves out
    // empty lumps in between.
    bool in = false;
    for (const WadDirEntry &e : ReadWadDirectory(wad)) {
        if (e.name == "S_START" || e.name == "SS_START")
            in = true;
        else if (e.name == "S_END" || e.name == "SS_END")
            in = false;
        else if (in && e.size > 0)
            names.push_back(e.name);
    }
    return names;
}

/*
 * Whether the game finds the frame of the sprite among the lumps: a name
 * of the sprite's four letters, the frame letter and rotation 0 (one
 * picture for every view) or 1 (the front view), or a lump whose mirrored
 * second half names that frame and rotation ("TROOA2A8").
 */
bool FrameFound(const std::vector<std::string> &lumps, const char *sprite, int frame)
{
    // Frames count from 'A', so frame 13 is 'N'. The numbering goes on past 'Z' through the next
    // ASCII characters: frame 28, the highest the test below accepts, is ']'.
    char letter = (char)('A' + frame);
    for (const std::string &n : lumps) {
        if (n.compare(0, 4, sprite) != 0)
            continue;
        // The size is tested first because the characters at 4 and 5 are read next. "PLAYN0" would
        // satisfy this for frame 13 of PLAY.
        if (n.size() >= 6 && n[4] == letter && (n[5] == '0' || n[5] == '1'))
            return true;
        // An eight-character name serves two views, the second mirrored, with its frame and
        // rotation at positions 6 and 7. Only rotation 1 is looked for here, since rotation 0
        // already stands for all views and needs no mirrored half.
        if (n.size() >= 8 && n[6] == letter && n[7] == '1')
            return true;
    }
    return false;
}

}  // namespace

/*
 * Every type the catalogue knows that the game draws has a sprite frame
 * in Freedoom's IWADs, looked up as the game looks it up: DOOM's types in
 * both, DOOM II's in freedoom2.  The game draws no deathmatch start, no
 * teleport landing, no spawn spot and no boss shooter.
 */
TEST(ThingSprites, EveryKnownDrawnTypeHasItsFrameInFreedoom)
{
    std::vector<std::string> doom1 = SpriteLumps(ReadFileBytes(FreedoomWad()));
    std::vector<std::string> doom2 = SpriteLumps(ReadFileBytes(Freedoom2Wad()));
    // Checked separately so that a failure to read the sprite section shows up here, and not as a
    // missing frame for the first type tried.
    ASSERT_FALSE(doom1.empty());
    ASSERT_FALSE(doom2.empty());
    // Named in the catalogue but without a picture in the game: deathmatch start, teleport
    // landing, spawn spot and boss shooter. ThingSprite must return false for them just as for
    // unknown types.
    const std::set<int> undrawn = {11, 14, 87, 89};
    int drawn = 0;
    for (int t = -32768; t <= 32767; t++) {
        SCOPED_TRACE(t);
        bool known = std::string(GetThingName((int16_t)t)).rfind("<UNKNOWN", 0) != 0;
        char sprite[5] = "????";
        int frame = -1, bright = -1;
        bool has = ThingSprite((int16_t)t, sprite, &frame, &bright);
        if (!known || undrawn.count(t)) {
            EXPECT_FALSE(has);
            continue;
        }
        ASSERT_TRUE(has);
        drawn++;
        EXPECT_EQ(strlen(sprite), 4u);
        EXPECT_TRUE(bright == 0 || bright == 1);
        EXPECT_TRUE(frame >= 0 && frame < 29);
        // Types 64 to 89 are looked for in freedoom2 alone, because the first IWAD need not hold
        // their sprites.
        bool doom2only = t >= 64 && t <= 89;
        if (!doom2only) {
            EXPECT_TRUE(FrameFound(doom1, sprite, frame)) << sprite << (char)('A' + frame);
        }
        EXPECT_TRUE(FrameFound(doom2, sprite, frame)) << sprite << (char)('A' + frame);
    }
    // 97 DOOM types and 26 of DOOM II, less the 4 undrawn, make 119.
    EXPECT_EQ(drawn, 97 + 26 - 4);
}

/* Corpses lie in the last frame of their death; lights, power-ups and
   the flaming things ignore the Sector's light, the rest do not. */
TEST(ThingSprites, FramesAndLightOfChosenTypes)
{
    // Several rows share a sprite and differ in frame or light. SKUL is bright in frame A for the
    // living Lost Soul, type 3006, and unlit in frame K for the dead one, type 23. PLAY serves the
    // player start and two kinds of remains.
    struct {
        int16_t type;
        const char *sprite;
        char frame;
        int bright;
    } cases[] = {
        {    1, "PLAY", 'A', 0 }, {   15, "PLAY", 'N', 0 }, {   10, "PLAY", 'W', 0 },
        {   18, "POSS", 'L', 0 }, {   20, "TROO", 'M', 0 }, {   21, "SARG", 'N', 0 },
        {   22, "HEAD", 'L', 0 }, {   23, "SKUL", 'K', 0 }, { 3006, "SKUL", 'A', 1 },
        { 2013, "SOUL", 'A', 1 }, { 2035, "BAR1", 'A', 0 }, {   70, "FCAN", 'A', 1 },
        {   34, "CAND", 'A', 1 }, {   36, "COL5", 'A', 0 }, {   29, "POL3", 'A', 1 },
        {    5, "BKEY", 'A', 0 }, { 2018, "ARM1", 'A', 0 }, {   58, "SARG", 'A', 0 },
        {   88, "BBRN", 'A', 0 }, {   82, "SGN2", 'A', 0 }, {   63, "GOR1", 'A', 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        char sprite[5];
        int frame, bright;
        // The variables above have no starting values, so the test must stop here when there is no
        // sprite.
        ASSERT_TRUE(ThingSprite(c.type, sprite, &frame, &bright));
        EXPECT_STREQ(sprite, c.sprite);
        // The table gives the frame as a letter to match lump names, while ThingSprite gives a
        // number. For type 15, 'N' - 'A' is 13.
        EXPECT_EQ(frame, c.frame - 'A');
        EXPECT_EQ(bright, c.bright);
    }
}
