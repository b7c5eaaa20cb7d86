// JavaScript side of the browser host, linked with --js-library.
mergeInto(LibraryManager.library, {
  // SDL2's WebAudio code calls these toolchain helpers from its own JavaScript; depending on them
  // here brings them into the page.
  engine_web_audio_support__deps: ['$autoResumeAudioContext', '$dynCall'],
  engine_web_audio_support: function () {},

  // The data folder on IndexedDB. The page mounts it before the game starts (`mount`, which reads
  // the stored files back); from then on the host asks for `persist` whenever the game has
  // written something. The entries are those of the toolchain's IDBFS (one per file and folder,
  // keyed by path, with its time stamp and mode), so that a page reads back what any earlier
  // build stored.
  //
  // `persist` compares the folder with what is known to be stored and writes the difference in
  // one transaction started at once, in the same task: no read of the store comes first, so the
  // write is on its way before the frame that asked for it is drawn. Several may be in flight;
  // IndexedDB runs them in order. One that fails forgets what it wrote, so that the next
  // `persist` writes it again. Durability "strict": a finished write survives a power cut too.
  $GuardlineStorage__deps: ['$FS', '$IDBFS', '$PATH'],
  $GuardlineStorage: {
    root: null,    // the mounted folder ("/data")
    db: null,      // its IndexedDB database, open from the mount on
    stored: {},    // path -> time stamp (ms) of what is stored, or what a write in flight stores
    inFlight: 0,   // writes started and not finished
    tickets: 0,    // writes started so far

    // Mounts `root` on IndexedDB and reads the stored files back; callback(error or null).
    mount: function (root, callback) {
      FS.mkdir(root);
      var mount = FS.mount(IDBFS, {}, root).mount;
      GuardlineStorage.root = root;
      FS.syncfs(true, function (err) {
        if (err) return callback(err);
        IDBFS.getDB(mount.mountpoint, function (dbErr, db) {
          if (dbErr) return callback(dbErr);
          GuardlineStorage.db = db;
          GuardlineStorage.stored = GuardlineStorage.scan();
          callback(null);
        });
      });
    },

    // path -> time stamp (ms) of every file and folder under the root.
    scan: function () {
      var entries = {};
      var check = [GuardlineStorage.root];
      while (check.length) {
        var dir = check.pop();
        var names = FS.readdir(dir);
        for (var i = 0; i < names.length; i++) {
          if (names[i] === '.' || names[i] === '..') continue;
          var path = PATH.join2(dir, names[i]);
          var stat = FS.stat(path);
          if (FS.isDir(stat.mode)) check.push(path);
          entries[path] = stat.mtime.getTime();
        }
      }
      return entries;
    },

    // Starts the write of every change since the last one and returns its ticket (1, 2, 3 ... in
    // the order the writes start, which is the order they finish in), then onDone(ticket, ok)
    // when it has finished; 0 when nothing changed, -1 when no write could be started.
    persist: function (onDone) {
      var self = GuardlineStorage;
      if (!self.db) return -1;
      var local = self.scan();
      var puts = [], removes = [];
      for (var path in local)
        if (self.stored[path] !== local[path]) puts.push(path);
      for (var known in self.stored)
        if (!(known in local)) removes.push(known);
      if (!puts.length && !removes.length) return 0;
      var transaction;
      try {
        transaction = self.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite', { durability: 'strict' });
      } catch (e) {
        console.error('storage: cannot start a write: ' + e);
        return -1;
      }
      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      var written = [], removed = [];
      // A file written again within the same millisecond would keep its time stamp: one stamped
      // this millisecond is recorded as unknown, so that the next persist writes it once more.
      var now = Date.now();
      var put = function (path) {
        IDBFS.loadLocalEntry(path, function (err, entry) {
          if (!err) store.put(entry, path);
        });
        written.push(path);
        self.stored[path] = local[path] >= now ? -1 : local[path];
      };
      // Folders before the files in them, as the read-back creates them in this order too.
      puts.sort().forEach(put);
      removes.forEach(function (path) {
        store.delete(path);
        removed.push(path);
        delete self.stored[path];
      });
      self.inFlight++;
      var ticket = ++self.tickets;
      var finished = function (ok, why) {
        self.inFlight--;
        if (!ok) {
          console.error('storage: cannot write the data folder back: ' + why);
          // Unknown again: the next persist writes these once more and removes those again.
          written.forEach(function (path) { delete self.stored[path]; });
          removed.forEach(function (path) { self.stored[path] = -1; });
        }
        onDone(ticket, ok);
      };
      transaction.oncomplete = function () { finished(true); };
      transaction.onabort = function () { finished(false, transaction.error || 'aborted'); };
      // Everything is queued: no need to wait for the end of this task to commit.
      if (transaction.commit) transaction.commit();
      return ticket;
    },
  },

  // Starts writing the data folder's changes to IndexedDB: GuardlineStorage.persist's result; the
  // host hears of the end of a started write through guardline_web_storage_done(ticket, ok).
  engine_web_storage_persist__deps: ['$GuardlineStorage'],
  engine_web_storage_persist: function () {
    return GuardlineStorage.persist(function (ticket, ok) {
      Module['_guardline_web_storage_done'](ticket, ok ? 1 : 0);
    });
  },
});
