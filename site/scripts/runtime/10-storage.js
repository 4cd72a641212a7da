// Namespaced local storage: every key is stored as base key + ":" + key, values as JSON.
// Storage may be disabled or full; the page must keep working, so errors are swallowed
// and reads fall back to the caller's default.
function createStorage() {
  var baseKey = '';

  function fullKey(key) {
    return baseKey + ':' + key;
  }

  return {
    setBaseKey: function (base) {
      baseKey = base;
    },
    set: function (key, value) {
      try {
        window.localStorage.setItem(fullKey(key), JSON.stringify(value));
      } catch (e) {
        // ignored: the state then lives only as long as the page
      }
    },
    get: function (key, def) {
      var text;
      try {
        text = window.localStorage.getItem(fullKey(key));
      } catch (e) {
        return def;
      }
      if (text === null || text === undefined) return def;
      try {
        var value = JSON.parse(text);
        return value === null ? def : value;
      } catch (e) {
        // written by other code as plain text
        return text || def;
      }
    },
    remove: function (key) {
      try {
        window.localStorage.removeItem(fullKey(key));
      } catch (e) {
        // ignored
      }
    }
  };
}
