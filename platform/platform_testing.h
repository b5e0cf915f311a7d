/*
 * platform_testing.h -- hooks of the platform layer for the tests only;
 * the program never calls them.
 */
#ifndef ZAL_PLATFORM_PLATFORM_TESTING_H
#define ZAL_PLATFORM_PLATFORM_TESTING_H

/*
 * Pretends the console is interactive and takes keys from 'keys'
 * (NULL ends the pretence).  The environment variable ZAL_CONSOLE_KEYS, read
 * at the first use, does the same for a whole run.  SysConsoleGetKey gives
 * -1 once the keys are used up, as it does at the end of real input.
 */
void SysConsoleScriptKeys(const char *keys);

/* SysScreenOpen fails for this driver from now on (NULL: none). */
void SysScreenFailDriver(const char *driver);

#endif /* ZAL_PLATFORM_PLATFORM_TESTING_H */
