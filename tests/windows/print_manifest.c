/* Prints the manifest that Windows reads when it starts the program given:
   resource type RT_MANIFEST, number 1. Exit status 1 when it has none. */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HMODULE program = LoadLibraryExW(argv[1], NULL, LOAD_LIBRARY_AS_DATAFILE);
  if (program == NULL) return 2;
  HRSRC found = FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  if (found == NULL) return 1;
  HGLOBAL loaded = LoadResource(program, found);
  const void* text = LockResource(loaded);
  if (text == NULL) return 1;
  fwrite(text, 1, SizeofResource(program, found), stdout);
  return 0;
}
