// The tagger's version block, built into the program file and read back by GetVersionText.
#include "shared-ui/VersionResource.h"

SONO_VERSION_RESOURCE("SONOVERSION 1\n"
                      "FixedFileVersion 1.0.3.0\n"
                      "FixedProductVersion 1.0.0.0\n"
                      "Translation 0409 04E4\n"
                      "StringFileInfo 040904e4\n"
                      "CompanyName=Orvane\n"
                      "FileDescription=Batch tag editor for MP3 files\n"
                      "FileVersion=1.0.3\n"
                      "InternalName=Trackwright\n"
                      "OriginalFilename=Trackwright\n"
                      "ProductName=Trackwright\n"
                      "ProductVersion=1.0\n")
