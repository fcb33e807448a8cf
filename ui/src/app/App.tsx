import { useEffect, useReducer, useState } from 'preact/hooks';
import { useBridge } from '../bridge/BridgeContext';
import { ReaderScreen } from '../reader/ReaderScreen';
import { LibraryPage } from '../screens/LibraryPage';
import { LoadingScreen } from '../screens/LoadingScreen';
import { NoServerScreen } from '../screens/NoServerScreen';
import { SignInScreen } from '../screens/SignInScreen';
import { appReducer, initialAppState } from './appState';
import { readResumePoint } from './resumePoint';
import { runStartup } from './startup';

export function App() {
  const bridge = useBridge();
  // Event handlers dispatch into the reducer, which always sees the state current at delivery.
  const [state, dispatch] = useReducer(appReducer, initialAppState);
  // Where a reload of the view found the reader: the document is asked for as a link would ask, and opens there.
  const [resume, setResume] = useState(() => readResumePoint(location.hash));

  useEffect(() => {
    const unsubscribes = [
      bridge.onOpenRequest((pdfId) => dispatch({ type: 'open-request', pdfId })),
      bridge.onSignedIn((user) => dispatch({ type: 'signed-in', user })),
      bridge.onSignInFailed((message) => dispatch({ type: 'sign-in-failed', message })),
    ];
    return () => unsubscribes.forEach((unsubscribe) => unsubscribe());
  }, [bridge]);

  useEffect(() => {
    let live = true;
    if (resume) dispatch({ type: 'open-request', pdfId: resume.pdfId });
    void runStartup(bridge, (action) => {
      if (live) dispatch(action);
    });
    return () => {
      live = false;
    };
  }, [bridge]);

  switch (state.screen) {
    case 'loading':
      return <LoadingScreen />;
    case 'no-server':
      return <NoServerScreen />;
    case 'login':
      return (
        <SignInScreen failure={state.signInFailure} clearFailure={() => dispatch({ type: 'clear-sign-in-failure' })} />
      );
    case 'library':
      return state.openDocument !== null ? (
        <ReaderScreen
          key={state.readerKey}
          pdfId={state.openDocument}
          startPage={resume?.pdfId === state.openDocument ? resume.page : 1}
          onBack={() => {
            setResume(null);
            dispatch({ type: 'close-document', seq: state.openSeq });
          }}
        />
      ) : (
        <LibraryPage
          user={state.user}
          returnFocusTo={state.lastClosed}
          onOpen={(pdfId) => dispatch({ type: 'open-request', pdfId })}
          onSignedOut={() => dispatch({ type: 'signed-out' })}
        />
      );
  }
}
