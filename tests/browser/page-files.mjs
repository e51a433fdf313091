// Where the page's files are: the page folder in the source tree, and the files the build
// makes for it (the font), which the asset table serves under their own keys.
import { cpSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const PAGE_FOLDER = fileURLToPath(new URL('../../dist/', import.meta.url));

/** Key -> file, for each page file made by the build into build/. */
export const BUILT_FILES = {
  '/assets/NotoSansKR-VF-v1.ttf': fileURLToPath(
    new URL('../../build/src/assets/NotoSansKR-VF-v1.ttf', import.meta.url),
  ),
};

/** Lays the whole page out in folder, as the window sees it; returns folder. */
export function assemblePage(folder) {
  cpSync(PAGE_FOLDER, folder, { recursive: true });
  for (const [key, file] of Object.entries(BUILT_FILES)) {
    const target = path.join(folder, ...key.split('/'));
    mkdirSync(path.dirname(target), { recursive: true });
    cpSync(file, target);
  }
  return folder;
}
