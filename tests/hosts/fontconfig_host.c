/* A C host that uses fontconfig itself and loads liborbelin with dlopen: it lists fonts, has the library draw a hall
 * plan (which resolves its label fonts through fontconfig too) while it holds that list, unloads the library,
 * matches the font again, then ends fontconfig with FcFini, as a host that owns fontconfig does. The library must
 * neither tear down fontconfig's process-wide state under the host nor leave anything of its own behind, and it
 * must really unload.
 *
 *   fontconfig_host LIBORBELIN RELAYHUB FOLDER
 *
 * The exit status is 0 when every check passed. */
#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <errno.h>
#include <fontconfig/fontconfig.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "host_support.h"
#include "orbelin.h"

/* The library's functions, found with dlsym. Each LOOKUP checks the pointer's type against the header's declaration
 * in an unevaluated assignment, which needs no link with the library. */
static void (*getReport)(const char*, uint8_t, const OrbVarRec*, char**, int32_t*);
static void (*closeMonitor)(void);
static const char* (*lastError)(void);
static char* (*newText)(const char*, size_t);
static size_t (*textLength)(const char*);
static void (*releaseText)(char*);
static OrbVarRec* (*newArgs)(size_t);
static int32_t (*setInteger)(OrbVarRec*, size_t, int32_t);
static int32_t (*setText)(OrbVarRec*, size_t, const char*, size_t);
static void (*releaseArgs)(OrbVarRec*);

#define LOOKUP(library, pointer, name)                  \
  do {                                                  \
    (void)sizeof(pointer = &name);                      \
    void* found = dlsym(library, #name);                \
    memcpy(&pointer, &found, sizeof pointer);           \
    CHECK(pointer != NULL, "%s: %s", #name, dlerror()); \
  } while (0)

/* The fonts of the current configuration for the family, best first. The set holds fontconfig's caches while it
 * lives, as a host's font list does: fontconfig's process-wide state must stay whole under it. */
static FcFontSet* SortedFonts(const char* family) {
  FcPattern* pattern = FcNameParse((const FcChar8*)family);
  if (!pattern) return NULL;
  FcConfigSubstitute(NULL, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* fonts = FcFontSort(NULL, pattern, FcTrue, NULL, &result);
  FcPatternDestroy(pattern);
  return fonts;
}

/* The file of the set's best font, copied into `file`; 0 when there is none. */
static int BestFile(const FcFontSet* fonts, char* file, size_t size) {
  FcChar8* path = NULL;
  if (!fonts || fonts->nfont < 1 || FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &path) != FcResultMatch) return 0;
  snprintf(file, size, "%s", (const char*)path);
  return 1;
}

static long FileSize(const char* path, unsigned char* head, size_t headSize) {
  FILE* f = fopen(path, "rb");
  if (!f) return -1;
  memset(head, 0, headSize);
  const size_t got = fread(head, 1, headSize, f);
  fseek(f, 0, SEEK_END);
  const long size = ftell(f);
  fclose(f);
  return got == headSize ? size : -1;
}

static void DrawHallPlan(const char* folder, const char* config) {
  char pictures[4096];
  snprintf(pictures, sizeof pictures, "%s/pics/", folder);
  if (mkdir(pictures, 0777) != 0 && errno != EEXIST) CHECK(0, "mkdir %s", pictures);

  OrbVarRec* args = newArgs(3);
  CHECK(setInteger(args, 0, 1) == 0 && setInteger(args, 1, 3) == 0 && setText(args, 2, pictures, strlen(pictures)) == 0,
        "arguments");
  char* path = newText(config, strlen(config));
  char* result = NULL;
  int32_t code = 12345;
  getReport(path, ORB_RK_HALL_PLAN, args, &result, &code);
  char text[256];
  const size_t n = textLength(result) < sizeof text - 1 ? textLength(result) : sizeof text - 1;
  memcpy(text, result ? result : "", n);
  text[n] = 0;
  CHECK(code == 0 && strcmp(text, "bar3.jpg") == 0, "hall plan: code %d, text %s, reason %s", code, text, lastError());
  releaseText(result);
  releaseText(path);
  releaseArgs(args);

  char file[4200];
  unsigned char head[3];
  snprintf(file, sizeof file, "%sbar3.bmp", pictures);
  long size = FileSize(file, head, sizeof head);
  CHECK(size > 54 && head[0] == 'B' && head[1] == 'M', "%s: %ld bytes", file, size);
  snprintf(file, sizeof file, "%sbar3.jpg", pictures);
  size = FileSize(file, head, sizeof head);
  CHECK(size > 100 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF, "%s: %ld bytes", file, size);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: fontconfig_host LIBORBELIN RELAYHUB FOLDER\n");
    return 2;
  }
  const char* library = argv[1];
  const char* folder = argv[3];
  char config[4096];
  const int ready = SetUpHub(argv[2], folder, config, sizeof config);
  if (ready) return ready;

  /* The host's own fontconfig, in use before the library comes, while it works and after it goes. */
  CHECK(FcInit(), "FcInit");
  FcFontSet* held = SortedFonts("sans-serif");
  char before[4096] = "", after[4096] = "";
  CHECK(BestFile(held, before, sizeof before), "a sans-serif font before the library");

  void* orbelin = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!orbelin) {
    fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  LOOKUP(orbelin, getReport, GetReport);
  LOOKUP(orbelin, closeMonitor, CloseMonitor);
  LOOKUP(orbelin, lastError, OrbLastError);
  LOOKUP(orbelin, newText, OrbNewText);
  LOOKUP(orbelin, textLength, OrbTextLength);
  LOOKUP(orbelin, releaseText, OrbReleaseText);
  LOOKUP(orbelin, newArgs, OrbNewArgs);
  LOOKUP(orbelin, setInteger, OrbSetInteger);
  LOOKUP(orbelin, setText, OrbSetText);
  LOOKUP(orbelin, releaseArgs, OrbReleaseArgs);
  if (failures) return 1;
  DrawHallPlan(folder, config);
  closeMonitor();
  CHECK(dlclose(orbelin) == 0, "dlclose: %s", dlerror());
  /* Nothing keeps the library loaded: its unload steps ran. */
  CHECK(dlopen(library, RTLD_NOW | RTLD_NOLOAD) == NULL, "the library is still loaded after dlclose");

  CHECK(BestFile(held, after, sizeof after) && strcmp(before, after) == 0, "the font list held: %s, then %s", before,
        after);
  FcFontSet* again = SortedFonts("sans-serif");
  CHECK(BestFile(again, after, sizeof after) && strcmp(before, after) == 0, "sans-serif after the library: %s, then %s",
        before, after);
  FcFontSetDestroy(again);
  FcFontSetDestroy(held);
  FcFini();
  fprintf(stderr, "%d checks failed\n", failures);
  return failures ? 1 : 0;
}
