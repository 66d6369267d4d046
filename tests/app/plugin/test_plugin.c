/* A plug-in of the payroll program for its tests.
 *
 * main(block): block is the handle (a pointer to the pointer) of the 536-byte
 * parameter block. When PAYROLL_TEST_PLUGIN_LOG names a file, one record is
 * appended to it per call: a length byte, the plug-in's own file name, and
 * the 536 bytes of the block as given. When PAYROLL_TEST_PLUGIN_ANSWERS holds
 * "name=value" pairs separated by ";", the value given for the plug-in's own
 * file name is written into the answer (the Double at offset 460, or at the
 * offset PAYROLL_TEST_PLUGIN_ANSWER_AT gives). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kBlockSize = 536, kAnswerOffset = 460 };

static int marker;

static const char *OwnName(void) {
    Dl_info info;
    if (!dladdr(&marker, &info) || !info.dli_fname) return "";
    const char *slash = strrchr(info.dli_fname, '/');
    return slash ? slash + 1 : info.dli_fname;
}

static void Record(const char *name, const unsigned char *block) {
    const char *log = getenv("PAYROLL_TEST_PLUGIN_LOG");
    if (!log || !*log) return;
    FILE *f = fopen(log, "ab");
    if (!f) return;
    size_t length = strlen(name);
    if (length > 255) length = 255;
    fputc((int)length, f);
    fwrite(name, 1, length, f);
    fwrite(block, 1, kBlockSize, f);
    fclose(f);
}

static void Answer(const char *name, unsigned char *block) {
    const char *answers = getenv("PAYROLL_TEST_PLUGIN_ANSWERS");
    const size_t length = strlen(name);
    for (const char *p = answers; p && *p;) {
        const char *end = strchr(p, ';');
        const char *equals = strchr(p, '=');
        if (equals && (!end || equals < end) && (size_t)(equals - p) == length && strncmp(p, name, length) == 0) {
            double value = strtod(equals + 1, NULL);
            const char *at = getenv("PAYROLL_TEST_PLUGIN_ANSWER_AT");
            const long offset = at && *at ? strtol(at, NULL, 10) : kAnswerOffset;
            if (offset < 0 || offset > kBlockSize - (long)sizeof value) return;
            memcpy(block + offset, &value, sizeof value);
            return;
        }
        p = end ? end + 1 : NULL;
    }
}

/* The loader looks the entry point up by the symbol name "main"; the C name
   differs so that no compiler takes it for a program's main. */
void PluginMain(unsigned char **block) __asm__("main");

void PluginMain(unsigned char **block) {
    const char *name = OwnName();
    Record(name, *block);
    Answer(name, *block);
}
