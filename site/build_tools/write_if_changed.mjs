// Build outputs are written only when their bytes change: an unchanged file keeps its time,
// so nothing built from it (the asset table, the search index) is redone.
import { existsSync, mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';

// Writes `content` (a string, as UTF-8, or bytes) to `path` unless the file already holds
// exactly those bytes, creating missing folders. Returns whether it wrote.
export function writeIfChanged(path, content) {
  const bytes = typeof content === 'string' ? Buffer.from(content, 'utf8') : Buffer.from(content);
  if (existsSync(path) && readFileSync(path).equals(bytes)) return false;
  mkdirSync(dirname(path), { recursive: true });
  // Beside the target, then renamed over it, so a reader never sees half a file.
  const temporary = `${path}.tmp${process.pid}`;
  writeFileSync(temporary, bytes);
  renameSync(temporary, path);
  return true;
}
