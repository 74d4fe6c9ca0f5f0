coroutine.wrap(function() error({}) end)()
