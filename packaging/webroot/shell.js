// The page's only way to the system: command lines for the manager's `ksu`
// bridge, which runs each one with `sh` as root. Every line is built by the
// `sh` template tag below, which quotes each interpolated value, so package
// names and file contents never reach the shell as anything but one word.
import { exec } from './kernelsu.js';

// POSIX single-quote quoting: inside '...' nothing is special except the
// quote itself, which is closed, written escaped and reopened.
export function quote(text) {
  const value = String(text);
  // A command line is a C string on its way to execve: it cannot hold NUL.
  if (value.includes('\0')) throw new Error('a NUL character cannot be passed to a command');
  return `'${value.replaceAll("'", "'\\''")}'`;
}

class CommandLine {
  constructor(text) {
    this.text = text;
  }
}

// sh`cat ${path}` -> a CommandLine with the path quoted; an array value
// becomes several quoted words. Only literal parts of the template are
// shell syntax.
export function sh(literals, ...values) {
  let text = literals[0];
  values.forEach((value, i) => {
    text += Array.isArray(value) ? value.map(quote).join(' ') : quote(value);
    text += literals[i + 1];
  });
  return new CommandLine(text);
}

// Joins lines built by `sh` into one script, one command per line.
export function script(...lines) {
  for (const line of lines) {
    if (!(line instanceof CommandLine)) throw new TypeError('script() takes command lines built by sh``');
  }
  return new CommandLine(lines.map((line) => line.text).join('\n'));
}

// Runs one command line; resolves to {code, stdout, stderr}. Refuses plain
// strings, so that no line can bypass the quoting above. The subshell keeps
// an `exit` in the line from ending a shell that the manager reuses.
export async function run(line) {
  if (!(line instanceof CommandLine)) throw new TypeError('run() takes a command line built by sh``');
  const { errno, stdout, stderr } = await exec(`(\n${line.text}\n)`, {});
  return { code: errno, stdout, stderr };
}
