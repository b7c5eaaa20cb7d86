// The browser host's write-back of the data folder to IndexedDB (GuardlineStorage.persist in
// engine/host/web_library.js), over a stand-in file system and database: what changed is written
// in one durable transaction started at once, nothing when nothing changed, removals too, a file
// rewritten within the same millisecond is not missed, and a failed write is done again.
//
//   node --test tests/web/storage_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const DIR = 0o40000, FILE = 0o100000;

// The data folder: path -> { mode, mtime (ms), contents }, under /data; `clock` is Date.now().
function folder(clock) {
  const nodes = new Map();
  return {
    nodes,
    write(path, text) {
      const parts = path.split('/');
      for (let i = 3; i < parts.length; i++) {
        const dir = parts.slice(0, i).join('/');
        if (!nodes.has(dir)) nodes.set(dir, { mode: DIR, mtime: clock.now });
      }
      nodes.set(path, { mode: FILE, mtime: clock.now, contents: text });
    },
    remove(path) { nodes.delete(path); },
  };
}

// The database: every transaction started, with its puts and deletes, finished by the test.
function database() {
  const transactions = [];
  return {
    transactions,
    transaction(stores, mode, options) {
      const t = { stores, mode, options, puts: {}, deletes: [], committed: false };
      t.objectStore = () => ({ put: (entry, key) => { t.puts[key] = entry; }, delete: (key) => t.deletes.push(key) });
      t.commit = () => { t.committed = true; };
      t.complete = () => t.oncomplete();
      t.fail = () => { t.error = 'QuotaExceededError'; t.onabort(); };
      transactions.push(t);
      return t;
    },
  };
}

// GuardlineStorage as the page links it, on a stand-in FS, IDBFS and PATH.
function storage() {
  const clock = { now: 1000 };
  const data = folder(clock);
  const FS = {
    readdir: (dir) => ['.', '..', ...[...data.nodes.keys()].filter((p) => p.slice(0, p.lastIndexOf('/')) === dir)
      .map((p) => p.slice(dir.length + 1))],
    stat: (path) => ({ mode: data.nodes.get(path).mode, mtime: new Date(data.nodes.get(path).mtime) }),
    isDir: (mode) => mode === DIR,
  };
  const IDBFS = {
    DB_STORE_NAME: 'FILE_DATA',
    loadLocalEntry: (path, callback) => {
      const node = data.nodes.get(path);
      callback(null, { timestamp: new Date(node.mtime), mode: node.mode, contents: node.contents });
    },
  };
  const library = {};
  const context = { console: { error: () => {} }, FS, IDBFS, PATH: { join2: (a, b) => a + '/' + b },
                    Date: { now: () => clock.now }, LibraryManager: { library }, mergeInto: (lib, entries) => Object.assign(lib, entries) };
  vm.createContext(context);
  vm.runInContext(readFileSync(join(root, 'engine/host/web_library.js'), 'utf8'), context);
  const s = library.$GuardlineStorage;
  context.GuardlineStorage = s;
  const db = database();
  s.root = '/data';
  s.db = db;
  s.stored = s.scan();
  const done = [];
  const persist = () => s.persist((ticket, ok) => done.push([ticket, ok]));
  return { s, data, db, clock, persist, done };
}

test('a change is written in one strict transaction started at once; no change writes nothing', () => {
  const { data, db, clock, persist, done } = storage();
  assert.equal(persist(), 0);
  clock.now = 2000;
  data.write('/data/prefs.json', '{"level": 2}');
  data.write('/data/journal/0001.log', 'a');
  clock.now = 2005;
  assert.equal(persist(), 1, 'the first write is not ticket 1');
  assert.equal(db.transactions.length, 1);
  const [t] = db.transactions;
  assert.equal(t.mode, 'readwrite');
  assert.deepEqual({ ...t.options }, { durability: 'strict' });
  assert.ok(t.committed, 'the transaction was not committed at once');
  // Folders come before the files in them.
  assert.deepEqual(Object.keys(t.puts), ['/data/journal', '/data/journal/0001.log', '/data/prefs.json']);
  assert.equal(t.puts['/data/prefs.json'].contents, '{"level": 2}');
  t.complete();
  assert.deepEqual(done, [[1, true]]);
  assert.equal(persist(), 0, 'an unchanged folder was written again');
});

test('removed files are deleted; a file rewritten within the millisecond of a write is not missed', () => {
  const { data, db, clock, persist } = storage();
  data.write('/data/prefs.json', 'old');
  data.write('/data/prefs.json.tmp', 'x');
  clock.now = 1010;
  persist();
  data.remove('/data/prefs.json.tmp');
  clock.now = 1020;
  data.write('/data/prefs.json', 'one');
  // Written, persisted and written again before the clock moves on: the time stamp is the same.
  persist();
  data.write('/data/prefs.json', 'two');
  assert.equal(persist(), 3, 'the second write of the same millisecond was missed');
  const last = db.transactions[db.transactions.length - 1];
  assert.equal(last.puts['/data/prefs.json'].contents, 'two');
  assert.deepEqual(db.transactions[1].deletes, ['/data/prefs.json.tmp']);
});

test('a failed write is done again by the next persist, removals included', () => {
  const { data, db, clock, persist, done } = storage();
  data.write('/data/prefs.json', 'a');
  data.write('/data/old.json', 'b');
  clock.now = 1100;
  persist();
  db.transactions[0].complete();
  clock.now = 1200;
  data.write('/data/prefs.json', 'c');
  data.remove('/data/old.json');
  clock.now = 1300;
  persist();
  db.transactions[1].fail();
  assert.deepEqual(done, [[1, true], [2, false]]);
  assert.equal(persist(), 3, 'nothing was written again after the failure');
  const retry = db.transactions[2];
  assert.equal(retry.puts['/data/prefs.json'].contents, 'c');
  assert.deepEqual(retry.deletes, ['/data/old.json']);
});
